// Which reader a file needs, told from its first bytes, never from its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace image {

enum class PictureFormat { kUnknown, kBmp, kPng, kJpeg, kNetpbm };

// Enough of the file's start to tell every format apart.
inline constexpr std::size_t kSignatureBytes = 12;

// The format of the row in image/Formats.h whose signature the file starts with.
PictureFormat RecogniseFormat(std::span<const std::uint8_t> start);

// Whether bytes hold prefix at offset at: what a signature test is made of.
bool HasBytesAt(std::span<const std::uint8_t> bytes, std::string_view prefix, std::size_t at = 0);

// The reason for a file no reader takes: "not a picture Quenby reads (starts with 47 49 46 38:
// GIF)", naming the format when its signature is a well-known one.
std::string DescribeUnreadable(std::span<const std::uint8_t> start);

}  // namespace image
