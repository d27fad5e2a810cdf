// The writers' line packers fill the form; Holds keeps a pixel outside it from being looked up.
#include "image/PackedForm.h"

#include <algorithm>

#include "image/PixelPacking.h"

namespace image {
namespace {

int DepthFor(const PictureColours& colours) {
    if (colours.blackAndWhite) return 1;
    const std::size_t count = colours.palette.size();
    if (count == 0) return 24;
    return count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8;
}

}  // namespace

PackedForm::PackedForm(const PictureColours& colours, const ChannelValues& seen)
    : m_depth(DepthFor(colours)), m_blackAndWhite(colours.blackAndWhite) {
    if (m_depth == 24) {
        // Many colours from few values a channel (levels per channel): 16 bits a pixel, the
        // combination of the channels' ranks, when they combine in few enough ways.
        const ChannelRanks ranks(seen);
        if (ranks.Combinations() > 1 << 16) return;
        m_depth = 16;
        m_seen = seen;
        m_palette.assign(std::size_t{3} << 16, 0);
        for (std::uint32_t i = 0; i < ranks.Combinations(); ++i) {
            const std::uint32_t colour = ranks.ColourOf(i);
            for (int c = 0; c < 3; ++c) m_palette[3 * i + c] = std::uint8_t(colour >> 8 * c);
        }
        m_ranks = ranks;
        return;
    }
    // Black and white packs with 1 for white, whichever of the two the picture holds.
    m_colours = m_blackAndWhite ? std::vector<std::uint32_t>{kBlack, kWhite} : colours.palette;
    m_palette.assign(std::size_t{3} << m_depth, 0);
    for (std::size_t i = 0; i < m_colours.size(); ++i)
        for (int c = 0; c < 3; ++c) m_palette[3 * i + c] = std::uint8_t(m_colours[i] >> 8 * c);
    if (m_blackAndWhite) return;
    m_index.emplace(m_colours);
    for (const std::uint32_t colour : m_colours)
        for (int c = 0; c < 3; ++c) m_seen[c][(colour >> 8 * c) & 0xFF] = 1;
    const ChannelRanks ranks(m_seen);
    if (ranks.Combinations() > 1 << 16) return;
    m_member.assign(ranks.Combinations(), 0);
    for (const std::uint32_t colour : m_colours) {
        const std::uint8_t bgr[3] = {std::uint8_t(colour), std::uint8_t(colour >> 8),
                                     std::uint8_t(colour >> 16)};
        m_member[ranks.CombinationOf(bgr)] = 1;
    }
    m_memberRanks = ranks;
}

bool PackedForm::Holds(const std::uint8_t* bgr, std::int32_t width) const {
    const std::uint8_t* const end = bgr + 3 * std::size_t(width);
    switch (m_depth) {
        case 24:
            return true;
        case 16:
            for (; bgr < end; bgr += 3)
                if (!(m_seen[0][bgr[0]] && m_seen[1][bgr[1]] && m_seen[2][bgr[2]])) return false;
            return true;
        default:
            break;
    }
    if (m_blackAndWhite) {
        for (; bgr < end; bgr += 3)
            if ((bgr[0] != 0 && bgr[0] != 255) || bgr[1] != bgr[0] || bgr[2] != bgr[0])
                return false;
        return true;
    }
    for (; bgr < end; bgr += 3) {
        if (!(m_seen[0][bgr[0]] && m_seen[1][bgr[1]] && m_seen[2][bgr[2]])) return false;
        if (m_memberRanks ? !m_member[m_memberRanks->CombinationOf(bgr)]
                          : !std::binary_search(m_colours.begin(), m_colours.end(), ColourAt(bgr)))
            return false;
    }
    return true;
}

void PackedForm::Pack(const std::uint8_t* bgr, std::int32_t width, std::uint8_t* out) const {
    if (m_depth == 24) {
        std::copy_n(bgr, 3 * std::size_t(width), out);
        return;
    }
    if (m_depth == 16) {
        for (std::int32_t x = 0; x < width; ++x, bgr += 3, out += 2) {
            const std::uint32_t combination = m_ranks->CombinationOf(bgr);
            out[0] = std::uint8_t(combination >> 8);
            out[1] = std::uint8_t(combination);
        }
        return;
    }
    if (m_blackAndWhite) {
        PackBlackWhite(bgr, width, false, out);
        return;
    }
    m_index->Visit([&](auto lookup) {
        switch (m_depth) {
            case 1:
                return PackIndices<1>(bgr, width, lookup, out);
            case 2:
                return PackIndices<2>(bgr, width, lookup, out);
            case 4:
                return PackIndices<4>(bgr, width, lookup, out);
            default:
                return PackIndices<8>(bgr, width, lookup, out);
        }
    });
}

}  // namespace image
