// The parts of the Windows BMP format that Quenby reads and writes, decoded from little-endian
// bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace image {

inline constexpr std::size_t kFileHeaderSize = 14;
inline constexpr std::size_t kInfoHeaderSize = 40;
inline constexpr std::uint16_t kBmpSignature = 0x4D42;  // "BM"

inline std::uint16_t ReadLe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t ReadLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void WriteLe16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void WriteLe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The 14-byte file header.
struct BitmapFileHeader {
    std::uint16_t bfType = 0;
    std::uint32_t bfSize = 0;
    std::uint32_t bfOffBits = 0;

    static BitmapFileHeader Decode(const std::uint8_t* p) {
        return {ReadLe16(p), ReadLe32(p + 2), ReadLe32(p + 10)};
    }
};

// The 40-byte information header, field by field.
struct BitmapInfoHeader {
    std::uint32_t biSize = 0;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;

    static BitmapInfoHeader Decode(const std::uint8_t* p) {
        BitmapInfoHeader h;
        h.biSize = ReadLe32(p);
        h.biWidth = static_cast<std::int32_t>(ReadLe32(p + 4));
        h.biHeight = static_cast<std::int32_t>(ReadLe32(p + 8));
        h.biPlanes = ReadLe16(p + 12);
        h.biBitCount = ReadLe16(p + 14);
        h.biCompression = ReadLe32(p + 16);
        h.biSizeImage = ReadLe32(p + 20);
        h.biXPelsPerMeter = static_cast<std::int32_t>(ReadLe32(p + 24));
        h.biYPelsPerMeter = static_cast<std::int32_t>(ReadLe32(p + 28));
        h.biClrUsed = ReadLe32(p + 32);
        h.biClrImportant = ReadLe32(p + 36);
        return h;
    }
};

// Colour-table entries that follow the information header: 2, 16 or 256 for 1, 4 or 8 bits per
// pixel, none otherwise (biClrUsed is not consulted).
constexpr std::uint32_t ColourTableEntries(std::uint16_t bitCount) {
    switch (bitCount) {
        case 1:
            return 2;
        case 4:
            return 16;
        case 8:
            return 256;
        default:
            return 0;
    }
}

// Bytes in one stored row, rounded up to a multiple of 4. Computed in 64 bits so no width
// overflows it.
constexpr std::uint64_t StrideOf(std::uint16_t bitCount, std::int64_t width) {
    const std::int64_t rowSize = (static_cast<std::int64_t>(bitCount) * width + 7) / 8;
    return static_cast<std::uint64_t>((rowSize + 3) / 4 * 4);
}

}  // namespace image
