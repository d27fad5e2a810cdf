// The smallest exact form of a picture, chosen from the colours it holds, and its lines packed in
// it: a bit a pixel in black and white; for at most 256 colours, indices into their palette of
// as few bits as their count needs; past that, the combination of the channels' ranks in as few
// bits as the channels' values combine in, or the work image's own bytes when that is 24.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "image/ColourSurvey.h"
#include "image/PaletteIndex.h"

namespace image {

// seen[c][v] is nonzero when channel c (0 blue, 1 green, 2 red) takes value v.
using ChannelValues = std::array<std::array<std::uint8_t, 256>, 3>;

class PackedForm {
public:
    // The form of a picture whose survey is colours; seen is read only past 256 colours.
    PackedForm(const PictureColours& colours, const ChannelValues& seen);

    int Depth() const { return m_depth; }
    // Blue, green, red of each index: 1 << depth entries, so that no index of depth bits can fall
    // outside it; none past 256 colours.
    const std::vector<std::uint8_t>& Palette() const { return m_palette; }
    // Past 256 colours below 24 bits, each channel's values, ascending; else none.
    const std::array<std::vector<std::uint8_t>, 3>& Channels() const { return m_channels; }

    // Whether every pixel of a line (width × 3 bytes) has a place in this form.
    bool Holds(const std::uint8_t* bgr, std::int32_t width) const;
    // A line every pixel of which the form holds, packed into its (width × depth + 7) / 8 bytes.
    void Pack(const std::uint8_t* bgr, std::int32_t width, std::uint8_t* out) const;

private:
    int m_depth = 24;
    bool m_blackAndWhite = false;
    std::vector<std::uint8_t> m_palette;
    std::array<std::vector<std::uint8_t>, 3> m_channels;
    std::vector<std::uint32_t> m_colours;  // ascending, with a palette
    std::optional<PaletteIndex> m_index;   // with a palette but in black and white
    std::optional<ChannelRanks> m_ranks;   // for the combinations
    ChannelValues m_seen{};                // every channel value of the form's colours
    // With a palette, whether each combination of the channels' ranks is one of its colours,
    // when they combine in few enough ways for a table; else the colours are searched.
    std::optional<ChannelRanks> m_memberRanks;
    std::vector<std::uint8_t> m_member;
};

}  // namespace image
