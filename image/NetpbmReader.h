// Netpbm pictures: PBM, PGM and PPM, plain (P1, P2, P3) and raw (P4, P5, P6).
#pragma once

#include <cstdint>
#include <memory>

#include "image/DecodedPicture.h"
#include "image/RowReader.h"
#include "platform/File.h"

namespace image {

// Reads the first picture of the Netpbm file at the file's current position. Samples are scaled
// from 0..maxval to 0..255 with rounding, v × 255 / maxval to the nearest (so 16-bit samples keep
// their nearest 8-bit value); a sample above maxval is refused as damage. In PBM 1 is black.
DecodedPicture ReadNetpbm(platform::File& file);

class NetpbmDecoder;

// The same picture read a row at a time, top-down, for pictures too large to hold: the header
// read and checked as ReadNetpbm reads it, every row decoded as ReadNetpbm decodes it.
class NetpbmRows final : public RowReader {
public:
    explicit NetpbmRows(platform::File& file);
    ~NetpbmRows();
    NetpbmRows(const NetpbmRows&) = delete;
    NetpbmRows& operator=(const NetpbmRows&) = delete;

    std::int32_t Width() const override;
    std::int32_t Height() const override;

private:
    bool NextRow(std::uint8_t* bgr, LoadError& error) override;
    std::unique_ptr<NetpbmDecoder> m_decoder;
};

}  // namespace image
