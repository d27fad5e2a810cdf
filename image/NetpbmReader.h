// Netpbm pictures: PBM, PGM and PPM, plain (P1, P2, P3) and raw (P4, P5, P6).
#pragma once

#include "image/DecodedPicture.h"
#include "platform/File.h"

namespace image {

// Reads the first picture of the Netpbm file at the file's current position. Samples are scaled
// from 0..maxval to 0..255 with rounding, v × 255 / maxval to the nearest (so 16-bit samples keep
// their nearest 8-bit value); a sample above maxval is refused as damage. In PBM 1 is black.
DecodedPicture ReadNetpbm(platform::File& file);

}  // namespace image
