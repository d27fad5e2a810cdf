// JPEG through libjpeg-turbo: baseline, progressive, gray, any chroma subsampling.
#pragma once

#include "image/DecodedPicture.h"
#include "platform/File.h"

namespace image {

// Reads the JPEG at the file's current position with the library's default decoding (accurate
// integer inverse DCT, smooth upsampling). CMYK and YCCK pictures are refused with that reason:
// turning ink into light needs the printer's profile, and a guess would dither wrong colours.
// Damaged entropy-coded data is refused too, where the library would make up the missing blocks.
DecodedPicture ReadJpeg(platform::File& file);

}  // namespace image
