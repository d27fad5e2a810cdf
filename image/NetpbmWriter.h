// Encodes stored rows as a raw Netpbm file: PBM (P4) for black and white, PGM (P5) for gray,
// PPM (P6) for anything.
#pragma once

#include "image/ColourSurvey.h"
#include "image/EncodedFile.h"
#include "image/OutputFormat.h"
#include "image/StoredRows.h"

namespace image {

// format is kPbm, kPgm or kPpm; colours must be the survey of rows. A picture the format cannot
// hold exactly is refused with the reason and the format that fits it; so is one without pixels.
EncodedFile EncodeNetpbm(const StoredRows& rows, const PictureColours& colours,
                         OutputFormat format);

}  // namespace image
