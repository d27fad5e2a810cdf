// JPEG through libjpeg-turbo: baseline, progressive, gray, any chroma subsampling.
#pragma once

#include <cstdint>
#include <memory>

#include "image/DecodedPicture.h"
#include "image/RowReader.h"
#include "platform/File.h"

namespace image {

// Reads the JPEG at the file's current position with the library's default decoding (accurate
// integer inverse DCT, smooth upsampling). CMYK and YCCK pictures are refused with that reason:
// turning ink into light needs the printer's profile, and a guess would dither wrong colours.
// Damaged entropy-coded data is refused too, where the library would make up the missing blocks.
// An EXIF orientation in APP1 is given with the rows, which stay as stored.
DecodedPicture ReadJpeg(platform::File& file);

// The same JPEG read a row at a time, top-down, for pictures too large to hold: the header read
// and checked as ReadJpeg reads it, every row decoded as ReadJpeg decodes it. A baseline picture
// costs the library a few rows of blocks; a progressive one (or any in several scans) is taken
// in whole by the library before its first row, as its coefficients, and fails there if at all.
class JpegRows final : public RowReader {
public:
    explicit JpegRows(platform::File& file);
    ~JpegRows();
    JpegRows(const JpegRows&) = delete;
    JpegRows& operator=(const JpegRows&) = delete;

    std::int32_t Width() const override;
    std::int32_t Height() const override;
    int Orientation() const override;

private:
    bool NextRow(std::uint8_t* bgr, LoadError& error) override;
    bool Begin();
    bool ReadTarget();

    class Session;
    std::unique_ptr<Session> m_session;
};

}  // namespace image
