// Every BMP people write other than plain 24-bit rows: 1-, 4- and 8-bit palettes, RLE8 and
// RLE4, 16- and 32-bit pixels (with or without bit masks and alpha), 24-bit top-down rows, and
// OS/2 headers of 12 and 64 bytes, as well as the 52-, 56-, 108- and 124-byte Windows headers.
#pragma once

#include "image/DecodedPicture.h"
#include "platform/File.h"

namespace image {

// Reads the BMP at the file's current position. Palette pictures become their colours; mask
// channels wider or narrower than 8 bits are scaled to 0..255 with rounding; alpha (only where
// a mask names it) is laid over white; pixels an RLE file skips take colour 0 of the table.
// Values the format allows but no writer uses are refused with the reason: a plane count other
// than 1 (but for 24-bit rows, read whatever it says, as the plain reader reads them), bit masks
// that are not contiguous or that overlap, top-down RLE rows.
DecodedPicture ReadBmpVariant(platform::File& file);

}  // namespace image
