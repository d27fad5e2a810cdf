// Encodes stored rows as a PNG file in the smallest exact form: 1-bit grayscale for black and
// white, an indexed palette of 1, 2, 4 or 8 bits for at most 256 colours, 8-bit RGB otherwise.
#pragma once

#include "image/ColourSurvey.h"
#include "image/EncodedFile.h"
#include "image/StoredRows.h"

namespace image {

// colours must be the survey of rows. Compression runs on pool's threads when there is one; the
// bytes do not depend on them. Refused: a picture without pixels (PNG has none), no memory.
EncodedFile EncodePng(const StoredRows& rows, const PictureColours& colours,
                      parallel::ThreadPool* pool);

}  // namespace image
