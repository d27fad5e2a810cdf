// The nearest palette colour of a value on the 8-bit scale: the least squared distance over the
// three bytes, of equally near colours the lowest index. Looked up in two levels of grid over the
// colour cube: a cell of 8 × 8 × 8 values points to a block of its 64 sub-cells of 2 × 2 × 2, and a
// sub-cell that one colour wins throughout holds that colour, any other the few colours that can
// win somewhere in it, in index order, scanned by the same rule. A cell that one colour wins
// throughout points to that colour's block, all of whose sub-cells hold it. So every value gets
// the colour the full scan gives, most of them by two loads and no branch that depends on them.
#pragma once

#include <cstdint>
#include <vector>

#include "halftone/Palette.h"

namespace halftone {

// The full scan, as the rule says it: the reference for the lookup.
std::int32_t NearestByScan(const Palette& palette, std::int32_t b, std::int32_t g, std::int32_t r);

class NearestColour {
public:
    explicit NearestColour(const Palette& palette);

    // b, g, r within 0..255.
    std::int32_t operator()(std::int32_t b, std::int32_t g, std::int32_t r) const {
        const std::int32_t cell =
            (r >> kShift) << (2 * kBits) | (g >> kShift) << kBits | b >> kShift;
        constexpr std::int32_t kMask = (1 << kSubBits) - 1, kSubShift = kShift - kSubBits;
        const std::int32_t sub = (r >> kSubShift & kMask) << (2 * kSubBits) |
                                 (g >> kSubShift & kMask) << kSubBits | (b >> kSubShift & kMask);
        const std::int32_t entry =
            m_subCells[m_cells[static_cast<std::size_t>(cell)] + static_cast<std::size_t>(sub)];
        if (entry < kShared) [[likely]]
            return entry;
        return Scan(entry - kShared, b, g, r);
    }

private:
    static constexpr int kBits = 5;  // cells of 8 × 8 × 8 values
    static constexpr int kShift = 8 - kBits;
    static constexpr int kSubBits = 2;  // each of 4 × 4 × 4 sub-cells of 2 × 2 × 2 values
    static constexpr std::int32_t kSubCells = 1 << (3 * kSubBits);
    static constexpr std::int32_t kShared = 256;  // entries from here on point into m_candidates

    std::int32_t Scan(std::int32_t at, std::int32_t b, std::int32_t g, std::int32_t r) const;

    std::vector<std::int32_t> m_colours;     // b, g, r of each colour
    std::vector<std::uint32_t> m_cells;      // where the cell's block of sub-cells starts
    std::vector<std::int32_t> m_subCells;    // a colour, or kShared + where its candidates start
    std::vector<std::int32_t> m_candidates;  // a count, then that many indices, ascending
};

}  // namespace halftone
