// Unpacking only the part of a line asked for: a tile at 1:1 shows a few hundred pixels of it.
#include "surface/PackedPicture.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace surface {

std::uint32_t PackedPicture::IndexAt(const std::uint8_t* line, std::int64_t x) const {
    const std::int64_t bit = x * depth;
    const std::uint8_t* p = line + bit / 8;
    const int skip = static_cast<int>(bit % 8);
    // Only the bytes the index reaches, so that the last one of the picture is never passed.
    const int bytes = (skip + depth + 7) / 8;
    std::uint32_t window = 0;
    for (int i = 0; i < bytes; ++i) window = window << 8 | p[i];
    return (window >> (8 * bytes - skip - depth)) & ((1u << depth) - 1);
}

const std::uint8_t* PackedPicture::Line(std::int64_t y, std::int64_t from, std::int64_t to,
                                        std::uint8_t* scratch) const {
    const std::uint8_t* line = bytes.data() + static_cast<std::size_t>(y) * Stride();
    if (depth == 24) return line;
    if (!palette.empty()) {
        for (std::int64_t x = from; x < to; ++x)
            std::memcpy(scratch + 3 * x, palette.data() + 3 * IndexAt(line, x), 3);
        return scratch;
    }
    const std::array<std::vector<std::uint8_t>, 3>& values = channelValues;
    if (values[0].empty() || values[1].empty() || values[2].empty()) return scratch;
    const std::uint32_t blues = static_cast<std::uint32_t>(values[0].size());
    const std::uint32_t greens = static_cast<std::uint32_t>(values[1].size());
    const std::uint32_t reds = static_cast<std::uint32_t>(values[2].size());
    // An index past the last combination takes the last red rather than read outside.
    if (std::has_single_bit(blues) && std::has_single_bit(greens)) {
        // Levels a channel are mostly powers of two: shifts rather than divisions, for a fit
        // of the whole picture.
        const int blueBits = std::countr_zero(blues), greenBits = std::countr_zero(greens);
        for (std::int64_t x = from; x < to; ++x) {
            const std::uint32_t index = IndexAt(line, x);
            std::uint8_t* out = scratch + 3 * x;
            out[0] = values[0][index & (blues - 1)];
            out[1] = values[1][(index >> blueBits) & (greens - 1)];
            out[2] = values[2][std::min(index >> blueBits >> greenBits, reds - 1)];
        }
        return scratch;
    }
    for (std::int64_t x = from; x < to; ++x) {
        std::uint32_t index = IndexAt(line, x);
        std::uint8_t* out = scratch + 3 * x;
        out[0] = values[0][index % blues];
        index /= blues;
        out[1] = values[1][index % greens];
        out[2] = values[2][std::min(index / greens, reds - 1)];
    }
    return scratch;
}

}  // namespace surface
