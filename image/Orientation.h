// A decoded picture turned from its stored orientation (image/ExifOrientation.h) to the one it is
// meant to be seen in.
#pragma once

#include "image/DecodedPicture.h"

namespace image {

// The picture as orientation says it is to be seen; the picture itself for kStoredOrientation
// or a failed one. Orientations 5 to 8 swap the sides; a turned picture whose rows would not fit
// 4 GiB, or memory not to be had, gives the failure.
DecodedPicture Oriented(DecodedPicture&& picture, int orientation);

}  // namespace image
