// The orientation tag of an EXIF block: how the stored rows are turned from the picture as it is
// meant to be seen. Only the first directory's tag 274 is read; everything else in the block is
// left alone, and nothing in it is trusted beyond the bytes given.
#pragma once

#include <cstdint>
#include <span>

namespace image {

// 1 (rows as stored) to 8, as the tag numbers them: 2 mirrored left to right, 3 turned half
// round, 4 mirrored top to bottom, 5 mirrored about the top-left diagonal, 6 to be turned a
// quarter clockwise, 7 mirrored about the other diagonal, 8 to be turned a quarter
// anticlockwise.
inline constexpr int kStoredOrientation = 1;

// The tag in a TIFF-structured block (a PNG eXIf chunk's data); kStoredOrientation where the
// block is malformed, has no such tag, or gives a value outside 1..8.
int TiffOrientation(std::span<const std::uint8_t> tiff);

// The same for a JPEG APP1 segment's data, which starts "Exif\0\0"; kStoredOrientation for any
// other APP1 (XMP).
int JpegApp1Orientation(std::span<const std::uint8_t> app1);

}  // namespace image
