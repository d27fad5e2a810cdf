// The writers' line packers fill the form at 1, 2, 4 and 8 bits; other depths go through a bit
// writer. Holds keeps a pixel outside the form from being looked up.
#include "image/PackedForm.h"

#include <algorithm>

#include "image/PixelPacking.h"

namespace image {
namespace {

// The fewest bits that tell count things apart, at least one.
int BitsFor(std::uint64_t count) {
    // Examples: 1 or 2 things need 1 bit, 3 need 2, 16 need 4 and 17 need 5.
    int bits = 1;
    while ((std::uint64_t{1} << bits) < count) ++bits;
    return bits;
}

// index(x) for each pixel of a line, depth bits each, high bit first.
template <typename Index>
void PackBits(int depth, std::int32_t width, Index index, std::uint8_t* out) {
    // Bits wait in pending until they make a byte. At depth 3 the indices 5, 2, 7 are 101 010 111,
    // written as 0xAB and then 0x80. Fewer than 8 bits are left over from one pixel to the next,
    // so the next index fits easily.
    std::uint64_t pending = 0;
    int bits = 0;
    for (std::int32_t x = 0; x < width; ++x) {
        pending = pending << depth | index(x);
        bits += depth;
        while (bits >= 8) {
            bits -= 8;
            *out++ = static_cast<std::uint8_t>(pending >> bits);
        }
        pending &= (std::uint64_t{1} << bits) - 1;
    }
    // The last byte is filled up with zero bits at its low end.
    if (bits > 0) *out = static_cast<std::uint8_t>(pending << (8 - bits));
}

}  // namespace

// Settles on one of three forms: channel combinations (m_ranks set), black and white (only the
// palette set), or a palette with its index (m_index set). Holds and Pack tell them apart by these
// members. The palette must come in ascending order, as Holds may search it by halves.
PackedForm::PackedForm(const PictureColours& colours, const ChannelValues& seen)
    : m_blackAndWhite(colours.blackAndWhite) {
    if (!m_blackAndWhite && colours.palette.empty()) {
        const ChannelRanks ranks(seen);
        // Leaves the defaults standing: depth 24, no palette and no channels. With 200 values in
        // each channel there are 8,000,000 combinations, which still fit 23 bits; 204 in each need
        // 24.
        if (BitsFor(ranks.Combinations()) >= 24) return;
        m_depth = BitsFor(ranks.Combinations());
        m_seen = seen;
        for (int c = 0; c < 3; ++c)
            m_channels[c].assign(ranks.value[c].begin(), ranks.value[c].begin() + ranks.count[c]);
        m_ranks = ranks;
        return;
    }
    // Black and white packs with 1 for white, whichever of the two the picture holds.
    m_colours = m_blackAndWhite ? std::vector<std::uint32_t>{kBlack, kWhite} : colours.palette;
    m_depth = BitsFor(m_colours.size());
    // The entries past the last colour stay black. Five colours take 3 bits, hence 8 entries or 24
    // bytes, of which the last three entries are filler.
    m_palette.assign(std::size_t{3} << m_depth, 0);
    for (std::size_t i = 0; i < m_colours.size(); ++i)
        for (int c = 0; c < 3; ++c) m_palette[3 * i + c] = std::uint8_t(m_colours[i] >> 8 * c);
    if (m_blackAndWhite) return;
    m_index.emplace(m_colours);
    for (const std::uint32_t colour : m_colours)
        for (int c = 0; c < 3; ++c) m_seen[c][(colour >> 8 * c) & 0xFF] = 1;
    const ChannelRanks ranks(m_seen);
    // Past 65536 combinations no table is made, and the unset m_memberRanks sends Holds to the
    // binary search.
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
    if (m_depth == 24) return true;
    if (m_blackAndWhite) {
        for (; bgr < end; bgr += 3)
            if ((bgr[0] != 0 && bgr[0] != 255) || bgr[1] != bgr[0] || bgr[2] != bgr[0])
                return false;
        return true;
    }
    for (; bgr < end; bgr += 3) {
        // This test must come before any rank is used: a value that was never seen has rank 0 and
        // would pass for the channel's lowest value.
        if (!(m_seen[0][bgr[0]] && m_seen[1][bgr[1]] && m_seen[2][bgr[2]])) return false;
        if (m_ranks) continue;  // every combination of the values is in the form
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
    // The combinations and black and white must be dealt with before the lookup below, because
    // neither of them sets m_index.
    if (m_ranks) {
        const ChannelRanks& ranks = *m_ranks;
        PackBits(
            m_depth, width, [&](std::int32_t x) { return ranks.CombinationOf(bgr + 3 * x); }, out);
        return;
    }
    if (m_blackAndWhite) {
        PackBlackWhite(bgr, width, false, out);
        return;
    }
    // The depth is chosen once a line rather than once a pixel. Depths 3, 5, 6 and 7 take the
    // general bit writer.
    m_index->Visit([&](auto lookup) {
        switch (m_depth) {
            case 1:
                return PackIndices<1>(bgr, width, lookup, out);
            case 2:
                return PackIndices<2>(bgr, width, lookup, out);
            case 4:
                return PackIndices<4>(bgr, width, lookup, out);
            case 8:
                return PackIndices<8>(bgr, width, lookup, out);
            default:
                return PackBits(
                    m_depth, width,
                    [&](std::int32_t x) { return std::uint32_t{lookup(bgr + 3 * x)}; }, out);
        }
    });
}

}  // namespace image
