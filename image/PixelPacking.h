// Lines of pixels packed into the bytes of formats that store fewer than 8 bits a pixel: the
// first pixel in the high bits, the unused low bits of a line's last byte zero.
#pragma once

#include <cstdint>

#include "image/PaletteIndex.h"

namespace image {

// A black-and-white line, a bit a pixel: 1 for white, or 1 for black when blackIsOne (PBM).
inline void PackBlackWhite(const std::uint8_t* bgr, std::int32_t width, bool blackIsOne,
                           std::uint8_t* out) {
    // A black-and-white pixel's blue byte says which it is.
    const std::uint8_t flip = blackIsOne ? 0xFF : 0x00;
    std::int32_t x = 0;
    for (; x + 8 <= width; x += 8, bgr += 24)
        *out++ = static_cast<std::uint8_t>(
            flip ^ ((bgr[0] & 0x80) | (bgr[3] & 0x40) | (bgr[6] & 0x20) | (bgr[9] & 0x10) |
                    (bgr[12] & 0x08) | (bgr[15] & 0x04) | (bgr[18] & 0x02) | (bgr[21] & 0x01)));
    if (x == width) return;
    std::uint8_t byte = 0;
    for (int bit = 7; x < width; ++x, --bit, bgr += 3)
        byte = static_cast<std::uint8_t>(byte | (((bgr[0] ^ flip) >> 7) << bit));
    *out = byte;
}

// A line of palette indices of Depth bits (1, 2, 4 or 8) each; index is one of PaletteIndex's
// lookups.
template <int Depth, typename Lookup>
void PackIndices(const std::uint8_t* bgr, std::int32_t width, const Lookup index,
                 std::uint8_t* out) {
    constexpr int kPerByte = 8 / Depth;
    std::int32_t x = 0;
    for (; x + kPerByte <= width; x += kPerByte) {
        unsigned byte = 0;
        for (int k = 0; k < kPerByte; ++k, bgr += 3) byte = byte << Depth | index(bgr);
        *out++ = static_cast<std::uint8_t>(byte);
    }
    if (x == width) return;
    unsigned byte = 0;
    int k = 0;
    for (; x < width; ++x, ++k, bgr += 3) byte = byte << Depth | index(bgr);
    *out = static_cast<std::uint8_t>(byte << (Depth * (kPerByte - k)));
}

}  // namespace image
