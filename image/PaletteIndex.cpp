/*
 * Builds the tables that turn a pixel's colour into its place in a palette. The channel values
 * that occur are ranked first, and the ranks combine into one small number. The palette then
 * settles which table is filled: by gray value, by combination, or by hash table when the
 * combinations are too many.
 */
#include "image/PaletteIndex.h"

#include <algorithm>

namespace image {

ChannelRanks::ChannelRanks(const std::array<std::array<std::uint8_t, 256>, 3>& seen) {
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            if (seen[c][v]) {
                // Values are met in ascending order, so ranks ascend with them. A value not seen
                // keeps rank 0, the same as the lowest one seen.
                rank[c][v] = static_cast<std::uint16_t>(count[c]);
                value[c][count[c]++] = static_cast<std::uint8_t>(v);
            }
}

// Undoes CombinationOf, in which blue varies fastest. With 2 blues and 3 greens, combination 5 is
// blue rank 1, green rank 2 and red rank 0. Every channel needs at least one value, or this
// divides by zero.
std::uint32_t ChannelRanks::ColourOf(std::uint32_t combination) const {
    const std::uint32_t blue = value[0][combination % count[0]];
    combination /= count[0];
    const std::uint32_t green = value[1][combination % count[1]];
    const std::uint32_t red = value[2][combination / count[1]];
    return red << 16 | green << 8 | blue;
}

std::array<std::array<std::uint8_t, 256>, 3> PaletteIndex::ValuesOf(
    const std::vector<std::uint32_t>& palette) {
    std::array<std::array<std::uint8_t, 256>, 3> seen{};
    for (const std::uint32_t colour : palette)
        for (int c = 0; c < 3; ++c) seen[c][(colour >> (8 * c)) & 0xFF] = 1;
    return seen;
}

PaletteIndex::PaletteIndex(const std::vector<std::uint32_t>& palette) : m_ranks(ValuesOf(palette)) {
    // Gray means three equal bytes, so the blue byte alone can serve as the key. An empty palette
    // counts as gray too.
    const bool gray = std::all_of(palette.begin(), palette.end(),
                                  [](std::uint32_t c) { return c == (c & 0xFF) * 0x010101u; });
    if (gray) {
        m_mode = Mode::kGray;
        // A colour listed twice is stored at its first index, the one a palette method chooses.
        for (std::size_t i = palette.size(); i-- > 0;)
            m_byGray[palette[i] & 0xFF] = static_cast<std::uint8_t>(i);
    } else if (m_ranks.Combinations() <= ChannelRanks::kMaxCombinations) {
        m_mode = Mode::kCombination;
        m_byCombination.resize(m_ranks.Combinations());
        // Going backwards lets the first of two equal colours write last and win.
        for (std::size_t i = palette.size(); i-- > 0;) {
            const std::uint32_t c = palette[i];
            const std::uint8_t bgr[3] = {static_cast<std::uint8_t>(c),
                                         static_cast<std::uint8_t>(c >> 8),
                                         static_cast<std::uint8_t>(c >> 16)};
            m_byCombination[m_ranks.CombinationOf(bgr)] = static_cast<std::uint8_t>(i);
        }
    } else {
        // The hash table numbers only distinct colours, so m_byTable leads back to palette places:
        // for A, B, A, C it holds 0, 1, 3.
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const int before = m_table.Count();
            m_table.Add(palette[i]);
            if (m_table.Count() != before) m_byTable.push_back(static_cast<std::uint8_t>(i));
        }
    }
}

}  // namespace image
