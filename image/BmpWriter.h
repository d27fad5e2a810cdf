// Encodes a loaded picture's stored rows as a 24-bit BMP file with plain 54-byte headers.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "image/MyDIB.h"

namespace image {

// Why a picture is not written as a BMP: its file would exceed the 4 GiB size field.
inline constexpr char kTooLargeForBmp[] = "picture too large for a BMP file";

// The 54 header bytes of the file that holds picture's stored rows: a 14-byte file header and a
// 40-byte information header that describes this file, whatever header the input carried; only
// the resolution is carried on. Empty when the file would exceed the format's 4 GiB size field.
std::optional<std::array<std::uint8_t, kBmpHeadersSize>> EncodeBmpHeaders(const CMyDIB& picture);

// The whole file: those headers and the stored rows with their fill bytes.
// Empty when the file would exceed the format's 4 GiB size field.
std::optional<std::vector<std::uint8_t>> EncodeBmp24(const CMyDIB& picture);

}  // namespace image
