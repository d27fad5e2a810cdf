// A picture kept in its smallest exact form, so that many of them fit where few whole ones would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace surface {

// Lines top first, Stride() bytes each. At 24 bits a pixel is blue, green, red; at 1, 2, 4 or 8
// bits it is an index into palette, the first pixel of a line in the high bits of its first byte
// (as image/PixelPacking.h packs them for the writers); at 16 bits an index, high byte first.
struct PackedPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int depth = 24;
    std::vector<std::uint8_t> palette;  // blue, green, red of each index
    std::vector<std::uint8_t> bytes;

    std::size_t Stride() const {
        return (static_cast<std::size_t>(width) * static_cast<std::size_t>(depth) + 7) / 8;
    }
    // Line y as blue, green, red a pixel, valid from pixel from up to to: the stored line itself
    // at 24 bits, else that part written into scratch (width x 3 bytes).
    const std::uint8_t* Line(std::int64_t y, std::int64_t from, std::int64_t to,
                             std::uint8_t* scratch) const;
};

}  // namespace surface
