// Unpacking only the part of a line asked for: a tile at 1:1 shows a few hundred pixels of it.
#include "surface/PackedPicture.h"

#include <cstring>

namespace surface {

const std::uint8_t* PackedPicture::Line(std::int64_t y, std::int64_t from, std::int64_t to,
                                        std::uint8_t* scratch) const {
    const std::uint8_t* line = bytes.data() + static_cast<std::size_t>(y) * Stride();
    if (depth == 24) return line;
    if (depth == 16) {
        for (std::int64_t x = from; x < to; ++x)
            std::memcpy(scratch + 3 * x, palette.data() + 3 * (line[2 * x] << 8 | line[2 * x + 1]),
                        3);
        return scratch;
    }
    const unsigned mask = (1u << depth) - 1;
    for (std::int64_t x = from; x < to; ++x) {
        const std::int64_t bit = x * depth;
        const unsigned index = (line[bit / 8] >> (8 - depth - bit % 8)) & mask;
        std::memcpy(scratch + 3 * x, palette.data() + 3 * index, 3);
    }
    return scratch;
}

}  // namespace surface
