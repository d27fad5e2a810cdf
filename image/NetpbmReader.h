// Netpbm pictures: PBM, PGM and PPM, plain (P1, P2, P3) and raw (P4, P5, P6).
#pragma once

#include <cstdint>
#include <memory>

#include "image/DecodedPicture.h"
#include "platform/File.h"

namespace image {

// Reads the first picture of the Netpbm file at the file's current position. Samples are scaled
// from 0..maxval to 0..255 with rounding, v × 255 / maxval to the nearest (so 16-bit samples keep
// their nearest 8-bit value); a sample above maxval is refused as damage. In PBM 1 is black.
DecodedPicture ReadNetpbm(platform::File& file);

class NetpbmDecoder;

// The same picture read a row at a time, top-down, for pictures too large to hold: the header
// read and checked as ReadNetpbm reads it, every row decoded as ReadNetpbm decodes it.
class NetpbmRows {
public:
    explicit NetpbmRows(platform::File& file);
    ~NetpbmRows();
    NetpbmRows(const NetpbmRows&) = delete;
    NetpbmRows& operator=(const NetpbmRows&) = delete;

    // The header was read and rows may be read; otherwise Error() says why not.
    bool Ok() const { return m_ok; }
    const LoadError& Error() const { return m_error; }
    // Need a header read.
    std::int32_t Width() const;
    std::int32_t Height() const;

    // The next row into width × 3 bytes (blue, green, red); false, with Error() set, when the
    // file fails there, and for every row after.
    bool Read(std::uint8_t* bgr);

private:
    std::unique_ptr<NetpbmDecoder> m_decoder;
    bool m_ok = false;
    LoadError m_error;
};

}  // namespace image
