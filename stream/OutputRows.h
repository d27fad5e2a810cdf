// Where a render's bands of stored rows go as they come, each format's writer in its own form:
// the bytes the whole-picture writer (image::WritePicture) writes for the same rows, put at their
// places in a platform::ReplacingFile, so that no whole picture is held.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "image/BmpFormat.h"
#include "image/ColourSurvey.h"
#include "image/OutputFormat.h"
#include "image/PngWriter.h"
#include "platform/ReplaceFile.h"

namespace parallel {
class ThreadPool;
}

namespace stream {

// The picture's stored rows: width × height pixels, stride bytes a row.
struct RowsShape {
    std::int32_t width = 0, height = 0;
    std::uint64_t stride = 0;
};

// Where the output's bands go, and the file's header before them.
class OutputRows {
public:
    virtual ~OutputRows() = default;
    virtual std::uint64_t FileBytes() const = 0;
    virtual std::span<const std::uint8_t> Header() const = 0;
    // Writes the stored rows of lines top..top + count − 1 (line top + count − 1 first, stride
    // bytes apart) where the format puts them; 0 or an error code. The bands come in order.
    virtual int Write(platform::ReplacingFile& file, std::int32_t top, std::int32_t count,
                      const std::uint8_t* stored) = 0;
    // Once every band is written: why the format cannot hold the picture, or empty.
    virtual std::string Refusal() const { return {}; }
};

// A 24-bit BMP: the stored rows as they are, at their offsets.
class BmpOutput final : public OutputRows {
public:
    BmpOutput(const RowsShape& picture,
              const std::array<std::uint8_t, image::kBmpHeadersSize>& headers)
        : m_picture(picture), m_headers(headers) {}

    std::uint64_t FileBytes() const override;
    std::span<const std::uint8_t> Header() const override { return m_headers; }
    int Write(platform::ReplacingFile& file, std::int32_t top, std::int32_t count,
              const std::uint8_t* stored) override;

private:
    RowsShape m_picture;
    std::array<std::uint8_t, image::kBmpHeadersSize> m_headers;
};

// A raw Netpbm file: lines top-down, each encoded as the Netpbm writer encodes it. Whether PBM or
// PGM holds the picture shows only at its end: the colours are surveyed band by band.
class NetpbmOutput final : public OutputRows {
public:
    NetpbmOutput(const RowsShape& picture, image::OutputFormat format);

    // Room for bands of up to bandRows lines; false when there is no memory for it.
    bool Ok(std::int32_t bandRows);

    std::uint64_t FileBytes() const override;
    std::span<const std::uint8_t> Header() const override {
        return {reinterpret_cast<const std::uint8_t*>(m_header.data()), m_header.size()};
    }
    int Write(platform::ReplacingFile& file, std::int32_t top, std::int32_t count,
              const std::uint8_t* stored) override;
    std::string Refusal() const override;

private:
    RowsShape m_picture;
    image::OutputFormat m_format;
    std::string m_header;
    std::size_t m_lineBytes;
    std::unique_ptr<std::uint8_t[]> m_lines;
    image::PictureColours m_colours;  // of the bands so far
};

// A PNG in the form of colours, fixed before the first row (checked: a pixel outside it stops
// the writing): the bands' strips go out one after the other as they complete, the file's size
// known only at its end.
class PngOutput final : public OutputRows {
public:
    PngOutput(const RowsShape& picture, const image::PictureColours& colours,
              parallel::ThreadPool* pool)
        : m_picture(picture),
          m_encoder(picture.width, picture.height, colours, pool, true),
          m_written(m_encoder.Header().size()) {}

    bool Ok() const { return m_encoder.Refusal().empty(); }
    // kDone unless a band could not be encoded: the write that failed then said EINVAL.
    image::PngRowsEncoder::Added Outcome() const { return m_outcome; }

    std::uint64_t FileBytes() const override { return m_written; }
    std::span<const std::uint8_t> Header() const override { return m_encoder.Header(); }
    int Write(platform::ReplacingFile& file, std::int32_t top, std::int32_t count,
              const std::uint8_t* stored) override;

private:
    RowsShape m_picture;
    image::PngRowsEncoder m_encoder;
    std::uint64_t m_written;
    std::vector<std::uint8_t> m_chunks;  // of the band in hand
    image::PngRowsEncoder::Added m_outcome = image::PngRowsEncoder::Added::kDone;
};

}  // namespace stream
