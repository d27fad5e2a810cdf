// PNG through libpng: every colour type and bit depth, interlaced or not, with tRNS.
#pragma once

#include "image/DecodedPicture.h"
#include "platform/File.h"

namespace image {

// Reads the PNG at the file's current position. Palette and gray pictures become their colours,
// 16-bit samples are scaled to 8 bits with rounding (libpng's scale, v × 255 / 65535), and
// alpha, from the colour type or from tRNS, is laid over white. Gamma and colour chunks are not
// applied: the samples are taken as they are stored.
DecodedPicture ReadPng(platform::File& file);

}  // namespace image
