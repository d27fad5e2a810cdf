// The nearest palette colour of a value in linear light: the least squared distance over the three
// channels' linear values (LinearLight.h), in 64 bits, of equally near colours the lowest index.
// Looked up as NearestColour does on the 8-bit scale: a grid over the linear cube whose cells hold
// the one colour that wins throughout, or the few that can win somewhere in them, scanned by the
// rule. So every value gets the colour the full scan gives.
#pragma once

#include <cstdint>
#include <vector>

#include "halftone/Palette.h"

namespace halftone {

// The full scan in linear light, as the rule says it: the reference for the lookup.
std::int32_t NearestLinearByScan(const Palette& palette, std::int32_t b, std::int32_t g,
                                 std::int32_t r);

class LinearNearestColour {
public:
    explicit LinearNearestColour(const Palette& palette);

    // b, g, r linear values within 0..65535.
    std::int32_t operator()(std::int32_t b, std::int32_t g, std::int32_t r) const {
        return Held{this}(b, g, r);
    }

    // The lookup with the grid's address held apart from the object: a loop that stores bytes,
    // which may alias anything, would otherwise load it again for every pixel.
    class Held {
    public:
        explicit Held(const LinearNearestColour* nearest)
            : m_nearest(nearest), m_cells(nearest->m_cells.data()) {}
        std::int32_t operator()(std::int32_t b, std::int32_t g, std::int32_t r) const {
            const std::int32_t cell =
                (r >> kShift) << (2 * kBits) | (g >> kShift) << kBits | b >> kShift;
            const std::int32_t entry = m_cells[cell];
            if (entry < kShared) return entry;
            return m_nearest->Scan(entry - kShared, b, g, r);
        }

    private:
        const LinearNearestColour* m_nearest;
        const std::int32_t* m_cells;
    };
    Held Hold() const { return Held{this}; }

private:
    static constexpr int kBits = 5;  // cells of 2048 values a side
    static constexpr int kShift = 16 - kBits;
    static constexpr std::int32_t kShared = 256;  // entries from here on point into m_candidates

    std::int32_t Scan(std::int32_t at, std::int32_t b, std::int32_t g, std::int32_t r) const;

    std::vector<std::int32_t> m_colours;     // linear b, g, r of each colour
    std::vector<std::int32_t> m_cells;       // a colour, or kShared + where its candidates start
    std::vector<std::int32_t> m_candidates;  // a count, then that many indices, ascending
};

}  // namespace halftone
