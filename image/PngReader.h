// PNG through libpng: every colour type and bit depth, interlaced or not, with tRNS.
#pragma once

#include <cstdint>
#include <memory>

#include "image/DecodedPicture.h"
#include "image/RowReader.h"
#include "platform/File.h"

namespace image {

// Reads the PNG at the file's current position. Palette and gray pictures become their colours,
// 16-bit samples are scaled to 8 bits with rounding (libpng's scale, v × 255 / 65535), and
// alpha, from the colour type or from tRNS, is laid over white. Gamma and colour chunks are not
// applied: the samples are taken as they are stored.
DecodedPicture ReadPng(platform::File& file);

// The same PNG read a row at a time, top-down, for pictures too large to hold: the header read
// and checked as ReadPng reads it, every row converted as ReadPng converts it. An interlaced
// picture's even lines are held (half its rows), and taken in whole at the first read.
class PngRows final : public RowReader {
public:
    explicit PngRows(platform::File& file);
    ~PngRows();
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;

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
