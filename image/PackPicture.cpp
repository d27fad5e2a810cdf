// The survey picks the form; the writers' line packers fill it.
#include "image/PackPicture.h"

#include <array>

#include "image/ColourSurvey.h"
#include "image/PaletteIndex.h"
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

surface::PackedPicture PackPicture(const std::uint8_t* work, std::int32_t width,
                                   std::int32_t height, parallel::ThreadPool* pool) {
    surface::PackedPicture packed;
    packed.width = width;
    packed.height = height;
    const std::size_t rowBytes = std::size_t(width) * 3;
    // The survey does not care which way up the rows are.
    const PictureColours colours = SurveyColours({width, height, rowBytes, work}, pool);
    packed.depth = DepthFor(colours);
    if (packed.depth == 24) {
        // Many colours from few values a channel (levels per channel): 16 bits a pixel, the
        // combination of the channels' ranks, when they combine in few enough ways.
        std::array<std::array<std::uint8_t, 256>, 3> seen{};
        for (std::size_t i = 0; i < rowBytes * std::size_t(height); i += 3)
            for (int c = 0; c < 3; ++c) seen[c][work[i + c]] = 1;
        const ChannelRanks ranks(seen);
        if (ranks.Combinations() > 1 << 16) {
            packed.bytes.assign(work, work + rowBytes * std::size_t(height));
            return packed;
        }
        packed.depth = 16;
        packed.palette.assign(std::size_t{3} << 16, 0);
        for (std::uint32_t i = 0; i < ranks.Combinations(); ++i) {
            const std::uint32_t colour = ranks.ColourOf(i);
            for (int c = 0; c < 3; ++c) packed.palette[3 * i + c] = std::uint8_t(colour >> 8 * c);
        }
        packed.bytes.resize(2 * std::size_t(width) * std::size_t(height));
        std::uint8_t* out = packed.bytes.data();
        for (std::size_t i = 0; i < rowBytes * std::size_t(height); i += 3, out += 2) {
            const std::uint32_t combination = ranks.CombinationOf(work + i);
            out[0] = std::uint8_t(combination >> 8);
            out[1] = std::uint8_t(combination);
        }
        return packed;
    }
    // Black and white packs with 1 for white, whichever of the two the picture holds.
    const std::vector<std::uint32_t> palette =
        colours.blackAndWhite ? std::vector<std::uint32_t>{kBlack, kWhite} : colours.palette;
    packed.palette.assign(std::size_t{3} << packed.depth, 0);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        packed.palette[3 * i] = std::uint8_t(palette[i]);
        packed.palette[3 * i + 1] = std::uint8_t(palette[i] >> 8);
        packed.palette[3 * i + 2] = std::uint8_t(palette[i] >> 16);
    }
    const std::size_t stride = packed.Stride();
    packed.bytes.resize(stride * std::size_t(height));
    const PaletteIndex index(colours.palette);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* line = work + std::size_t(y) * rowBytes;
        std::uint8_t* out = packed.bytes.data() + std::size_t(y) * stride;
        if (colours.blackAndWhite) {
            PackBlackWhite(line, width, false, out);
            continue;
        }
        index.Visit([&](auto lookup) {
            switch (packed.depth) {
                case 1:
                    return PackIndices<1>(line, width, lookup, out);
                case 2:
                    return PackIndices<2>(line, width, lookup, out);
                case 4:
                    return PackIndices<4>(line, width, lookup, out);
                default:
                    return PackIndices<8>(line, width, lookup, out);
            }
        });
    }
    return packed;
}

}  // namespace image
