// The parts of the Windows BMP format that Quenby reads and writes: the field layout, decoded
// from and encoded into little-endian bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace image {

inline constexpr std::size_t kFileHeaderSize = 14;
inline constexpr std::size_t kInfoHeaderSize = 40;
inline constexpr std::size_t kBmpHeadersSize = kFileHeaderSize + kInfoHeaderSize;
inline constexpr std::uint16_t kBmpSignature = 0x4D42;  // "BM"

// Information headers of older layouts, told apart by their size field alone.
inline constexpr std::uint32_t kOs2InfoHeaderSize = 12;       // OS/2 1.x: 16-bit sizes
inline constexpr std::uint32_t kOs2ShortInfoHeaderSize = 16;  // OS/2 2.x cut after biBitCount
inline constexpr std::uint32_t kOs2V2InfoHeaderSize = 64;     // OS/2 2.x whole: 40 bytes as ours

// Where each field begins, counted from the start of its own header.
struct FileHeaderAt {
    static constexpr std::size_t bfType = 0;
    static constexpr std::size_t bfSize = 2;
    static constexpr std::size_t bfOffBits = 10;
};

struct InfoHeaderAt {
    static constexpr std::size_t biSize = 0;
    static constexpr std::size_t biWidth = 4;
    static constexpr std::size_t biHeight = 8;
    static constexpr std::size_t biPlanes = 12;
    static constexpr std::size_t biBitCount = 14;
    static constexpr std::size_t biCompression = 16;
    static constexpr std::size_t biSizeImage = 20;
    static constexpr std::size_t biXPelsPerMeter = 24;
    static constexpr std::size_t biYPelsPerMeter = 28;
    static constexpr std::size_t biClrUsed = 32;
    static constexpr std::size_t biClrImportant = 36;
};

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
        return {ReadLe16(p + FileHeaderAt::bfType), ReadLe32(p + FileHeaderAt::bfSize),
                ReadLe32(p + FileHeaderAt::bfOffBits)};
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
        using At = InfoHeaderAt;
        h.biSize = ReadLe32(p + At::biSize);
        h.biWidth = static_cast<std::int32_t>(ReadLe32(p + At::biWidth));
        h.biHeight = static_cast<std::int32_t>(ReadLe32(p + At::biHeight));
        h.biPlanes = ReadLe16(p + At::biPlanes);
        h.biBitCount = ReadLe16(p + At::biBitCount);
        h.biCompression = ReadLe32(p + At::biCompression);
        h.biSizeImage = ReadLe32(p + At::biSizeImage);
        h.biXPelsPerMeter = static_cast<std::int32_t>(ReadLe32(p + At::biXPelsPerMeter));
        h.biYPelsPerMeter = static_cast<std::int32_t>(ReadLe32(p + At::biYPelsPerMeter));
        h.biClrUsed = ReadLe32(p + At::biClrUsed);
        h.biClrImportant = ReadLe32(p + At::biClrImportant);
        return h;
    }
};

// A plain 24-bit BMP: a 40-byte (or longer) information header, 24 bits a pixel, uncompressed,
// bottom-up rows. Its rows are read and kept as stored; every other layout is decoded.
constexpr bool IsPlain24BitBmp(const BitmapInfoHeader& ih) {
    return ih.biSize != kOs2InfoHeaderSize && ih.biSize != kOs2ShortInfoHeaderSize &&
           ih.biBitCount == 24 && ih.biCompression == 0 && ih.biWidth >= 0 && ih.biHeight >= 0;
}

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

// The stated resolution; written files carry on what their input stated.
struct PelsPerMeter {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The 54 header bytes of a file of height 24-bit rows of stride bytes, bottom line first, right
// after the headers: one plane, no compression, no colour table, and sizes that describe this
// file. Empty when the file would exceed the format's 4 GiB size field.
inline std::optional<std::array<std::uint8_t, kBmpHeadersSize>> EncodeBmpHeaders(
    std::int32_t width, std::int32_t height, std::uint64_t stride, PelsPerMeter resolution = {}) {
    constexpr std::uint64_t kMaxBlock = std::numeric_limits<std::uint32_t>::max() - kBmpHeadersSize;
    const std::uint64_t rows = height < 0 ? 0 : static_cast<std::uint64_t>(height);
    if (rows != 0 && stride > kMaxBlock / rows) return std::nullopt;
    const auto block = static_cast<std::uint32_t>(stride * rows);

    std::array<std::uint8_t, kBmpHeadersSize> headers{};
    std::uint8_t* file = headers.data();
    WriteLe16(file + FileHeaderAt::bfType, kBmpSignature);
    WriteLe32(file + FileHeaderAt::bfSize, static_cast<std::uint32_t>(kBmpHeadersSize) + block);
    WriteLe32(file + FileHeaderAt::bfOffBits, static_cast<std::uint32_t>(kBmpHeadersSize));

    using At = InfoHeaderAt;
    std::uint8_t* info = file + kFileHeaderSize;
    WriteLe32(info + At::biSize, static_cast<std::uint32_t>(kInfoHeaderSize));
    WriteLe32(info + At::biWidth, static_cast<std::uint32_t>(width));
    WriteLe32(info + At::biHeight, static_cast<std::uint32_t>(height));
    WriteLe16(info + At::biPlanes, 1);
    WriteLe16(info + At::biBitCount, 24);
    WriteLe32(info + At::biCompression, 0);
    WriteLe32(info + At::biSizeImage, block);
    WriteLe32(info + At::biXPelsPerMeter, static_cast<std::uint32_t>(resolution.x));
    WriteLe32(info + At::biYPelsPerMeter, static_cast<std::uint32_t>(resolution.y));
    WriteLe32(info + At::biClrUsed, 0);
    WriteLe32(info + At::biClrImportant, 0);
    return headers;
}

}  // namespace image
