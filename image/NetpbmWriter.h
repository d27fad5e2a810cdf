// Encodes stored rows as a raw Netpbm file: PBM (P4) for black and white, PGM (P5) for gray,
// PPM (P6) for anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/ColourSurvey.h"
#include "image/EncodedFile.h"
#include "image/OutputFormat.h"
#include "image/StoredRows.h"

namespace image {

// format is kPbm, kPgm or kPpm; colours must be the survey of rows. A picture the format cannot
// hold exactly is refused with the reason and the format that fits it; so is one without pixels.
EncodedFile EncodeNetpbm(const StoredRows& rows, const PictureColours& colours,
                         OutputFormat format);

// The pieces of that file, for a writer that goes a row at a time: the reason the format refuses
// a width × height picture of these colours (empty when it holds it), the header, the bytes of
// one encoded line, and one line encoded from width pixels (blue, green, red).
std::string NetpbmRefusal(std::int32_t width, std::int32_t height, const PictureColours& colours,
                          OutputFormat format);
std::string NetpbmHeader(std::int32_t width, std::int32_t height, OutputFormat format);
std::size_t NetpbmLineBytes(std::int32_t width, OutputFormat format);
void EncodeNetpbmLine(const std::uint8_t* pixels, std::int32_t width, OutputFormat format,
                      std::uint8_t* out);

}  // namespace image
