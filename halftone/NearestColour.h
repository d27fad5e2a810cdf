// The nearest palette colour of a value on the 8-bit scale: the least squared distance over the
// three bytes, of equally near colours the lowest index. Looked up in a grid over the colour cube:
// a cell that one colour wins throughout holds that colour, any other cell the few colours that
// can win somewhere in it, in index order, scanned by the same rule. So every value gets the
// colour the full scan gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "halftone/Palette.h"

namespace halftone {

// The full scan, as the rule says it, with each colour's bytes on the value's scale (scale(byte)):
// the reference for the lookups of both scales.
template <typename Scale>
std::int32_t NearestByScanOn(const Palette& palette, std::int32_t b, std::int32_t g, std::int32_t r,
                             const Scale& scale) {
    std::int32_t best = 0;
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    for (std::size_t k = 0; k < palette.colours.size(); ++k) {
        const Rgb& p = palette.colours[k];
        const std::int64_t db = b - scale(p.b), dg = g - scale(p.g), dr = r - scale(p.r);
        const std::int64_t d = db * db + dg * dg + dr * dr;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<std::int32_t>(k);
        }
    }
    return best;
}

// The full scan on the 8-bit scale.
std::int32_t NearestByScan(const Palette& palette, std::int32_t b, std::int32_t g, std::int32_t r);

class NearestColour {
public:
    explicit NearestColour(const Palette& palette);

    // b, g, r within 0..255.
    std::int32_t operator()(std::int32_t b, std::int32_t g, std::int32_t r) const {
        return Held{this}(b, g, r);
    }

    // The lookup with the grid's address held apart from the object: a loop that stores bytes,
    // which may alias anything, would otherwise load it again for every pixel.
    class Held {
    public:
        explicit Held(const NearestColour* nearest)
            : m_nearest(nearest), m_cells(nearest->m_cells.data()) {}
        std::int32_t operator()(std::int32_t b, std::int32_t g, std::int32_t r) const {
            const std::int32_t cell =
                (r >> kShift) << (2 * kBits) | (g >> kShift) << kBits | b >> kShift;
            const std::int32_t entry = m_cells[cell];
            if (entry < kShared) return entry;
            return m_nearest->Scan(entry - kShared, b, g, r);
        }

    private:
        const NearestColour* m_nearest;
        const std::int32_t* m_cells;
    };
    Held Hold() const { return Held{this}; }

private:
    static constexpr int kBits = 5;  // cells of 8 × 8 × 8 values
    static constexpr int kShift = 8 - kBits;
    static constexpr std::int32_t kShared = 256;  // entries from here on point into m_candidates

    std::int32_t Scan(std::int32_t at, std::int32_t b, std::int32_t g, std::int32_t r) const;

    std::vector<std::int32_t> m_colours;     // b, g, r of each colour
    std::vector<std::int32_t> m_cells;       // a colour, or kShared + where its candidates start
    std::vector<std::int32_t> m_candidates;  // a count, then that many indices, ascending
};

}  // namespace halftone
