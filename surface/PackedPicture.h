// A picture kept in its smallest exact form, so that many of them fit where few whole ones would.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace surface {

// Lines top first, Stride() bytes each. At 24 bits a pixel is blue, green, red; below, it is an
// index of depth bits, the first pixel of a line in the high bits of its first byte and each
// index's high bit first, and the rest of the line's last byte zero. The index is a place in
// palette when there is one; else the combination of the pixel's ranks among its channels'
// values, (red × greens + green) × blues + blue.
struct PackedPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int depth = 24;
    std::vector<std::uint8_t> palette;  // blue, green, red of each of the 1 << depth indices
    // Without a palette below 24 bits: the values of blue, green and red, each ascending.
    std::array<std::vector<std::uint8_t>, 3> channelValues;
    std::vector<std::uint8_t> bytes;

    std::size_t Stride() const {
        return (static_cast<std::size_t>(width) * static_cast<std::size_t>(depth) + 7) / 8;
    }
    // The index of pixel x of a line below 24 bits.
    std::uint32_t IndexAt(const std::uint8_t* line, std::int64_t x) const;
    // Line y as blue, green, red a pixel, valid from pixel from up to to: the stored line itself
    // at 24 bits, else that part written into scratch (width x 3 bytes).
    const std::uint8_t* Line(std::int64_t y, std::int64_t from, std::int64_t to,
                             std::uint8_t* scratch) const;
};

}  // namespace surface
