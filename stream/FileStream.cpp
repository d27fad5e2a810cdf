// The input is taken only when the whole-picture reader would take it the same way: a BMP that
// its plain 24-bit path keeps as stored (the same tests), a PNG, a JPEG or a Netpbm picture
// (their readers' own rows); everything else is left to that reader.
#include "stream/FileStream.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "halftone/Threads.h"
#include "image/BmpFormat.h"
#include "image/ColourSurvey.h"
#include "image/DecodedPicture.h"
#include "image/Formats.h"
#include "image/PictureFormat.h"
#include "image/PngWriter.h"
#include "image/RowReader.h"
#include "pipeline/MethodColours.h"
#include "pipeline/RenderRows.h"
#include "platform/File.h"
#include "platform/ReplaceFile.h"
#include "resize/AreaRows.h"
#include "stream/BandHeight.h"
#include "stream/BandedRows.h"
#include "stream/OutputRows.h"
#include "stream/StreamOrHold.h"

namespace stream {
namespace {

struct PlainBmp {
    std::int32_t width = 0, height = 0;
    std::uint64_t stride = 0;
    std::uint64_t rowsAt = 0;
    image::PelsPerMeter resolution;
};

StreamResult CannotRead(std::string message) {
    StreamResult result;
    result.kind = StreamResult::kCannotRead;
    result.message = std::move(message);
    return result;
}

// Where the input's rows come from, laid out as the output stores them.
class InputRows {
public:
    virtual ~InputRows() = default;
    // Fills rows with the stored rows of lines top..top + count − 1 (line top + count − 1 first,
    // stride bytes apart); the bands come in order. False with failure set when the input fails.
    virtual bool Fetch(std::int32_t top, std::int32_t count, std::uint8_t* rows,
                       StreamResult& failure) = 0;
};

// A plain BMP's rows, read at their offsets.
class BmpRows final : public InputRows {
public:
    BmpRows(platform::File& file, const PlainBmp& bmp) : m_file(file), m_bmp(bmp) {}

    bool Fetch(std::int32_t top, std::int32_t count, std::uint8_t* rows,
               StreamResult& failure) override {
        const std::size_t bytes =
            static_cast<std::size_t>(m_bmp.stride) * static_cast<std::size_t>(count);
        const std::uint64_t at =
            m_bmp.rowsAt + m_bmp.stride * static_cast<std::uint64_t>(m_bmp.height - top - count);
        int error = m_file.Seek(at);
        platform::ReadResult got{};
        if (error == 0) {
            got = m_file.Read(rows, bytes);
            error = got.error;
        }
        if (error != 0) {
            failure = CannotRead("read error: " + platform::DescribeError(error));
            return false;
        }
        if (got.count != bytes) {  // the file shrank since its length was read
            failure = CannotRead("pixel rows are short (the file ended early)");
            return false;
        }
        return true;
    }

private:
    platform::File& m_file;
    const PlainBmp m_bmp;  // the input's shape, whatever the output's
};

// A decoded picture's rows (image::PngRows, image::JpegRows, image::NetpbmRows) as its reader
// decodes them, top-down; the fill bytes stay zero, as in the rows the whole-picture readers
// decode.
class DecodedRows final : public InputRows {
public:
    DecodedRows(image::RowReader& decoder, std::uint64_t stride)
        : m_decoder(decoder), m_stride(stride) {}

    bool Fetch(std::int32_t, std::int32_t count, std::uint8_t* rows,
               StreamResult& failure) override {
        for (std::int32_t i = 0; i < count; ++i)
            if (!m_decoder.Read(rows + m_stride * static_cast<std::uint64_t>(count - 1 - i))) {
                failure = CannotRead(m_decoder.Error().message);
                return false;
            }
        return true;
    }

private:
    image::RowReader& m_decoder;
    std::uint64_t m_stride;
};

// The input's rows brought to a device's frame (resize/AreaRows.h) as the held picture's are
// (resize/ResizePicture.h): each source row fetched once, in order, and each frame line given as
// soon as the rows it covers are in.
class ResizedRows final : public InputRows {
public:
    ResizedRows(InputRows& source, std::int32_t sourceWidth, const resize::Plan& plan)
        : m_source(source),
          m_plan(plan),
          m_area(plan.taken.width, plan.taken.height, plan.placed.width, plan.placed.height),
          m_row(image::StrideOf(24, sourceWidth)) {}

    bool Fetch(std::int32_t top, std::int32_t count, std::uint8_t* rows,
               StreamResult& failure) override {
        const std::size_t stride = image::StrideOf(24, m_plan.frameWidth);
        const std::size_t frameRow = 3 * static_cast<std::size_t>(m_plan.frameWidth);
        for (std::int32_t i = 0; i < count; ++i) {
            std::uint8_t* line = rows + stride * static_cast<std::size_t>(count - 1 - i);
            const std::int32_t y = top + i - m_plan.placed.y;
            std::memset(line, resize::kBackground, frameRow);
            if (y < 0 || y >= m_plan.placed.height) continue;
            while (m_given == m_area.Emitted()) {  // the source rows that complete line y
                if (m_read == m_plan.taken.y + m_plan.taken.height) {
                    failure = CannotRead("the resize ran out of rows");
                    return false;
                }
                if (!m_source.Fetch(m_read, 1, m_row.data(), failure)) return false;
                if (m_read++ >= m_plan.taken.y)
                    m_area.Push(m_row.data() + 3 * static_cast<std::size_t>(m_plan.taken.x),
                                [this](const std::uint8_t* out) {
                                    m_pending.emplace_back(out, out + 3 * m_plan.placed.width);
                                });
            }
            std::memcpy(line + 3 * static_cast<std::size_t>(m_plan.placed.x),
                        m_pending.front().data(), m_pending.front().size());
            m_pending.pop_front();
            ++m_given;
        }
        return true;
    }

private:
    InputRows& m_source;
    resize::Plan m_plan;
    resize::AreaRows m_area;
    std::vector<std::uint8_t> m_row;  // the source row in hand, as stored
    // Lines the resize gave that the bands have not taken: more than one only when enlarging.
    std::deque<std::vector<std::uint8_t>> m_pending;
    std::int32_t m_read = 0;   // source rows fetched
    std::int32_t m_given = 0;  // resized lines put into bands
};

// The picture when the file is one the whole-picture reader keeps as stored: a 24-bit bottom-up
// BMP, uncompressed, with rows that fit 4 GiB and are all there. Not empty.
bool ReadPlainBmp(platform::File& file, PlainBmp& bmp) {
    using namespace image;
    std::uint8_t head[kBmpHeadersSize];
    const platform::ReadResult got = file.Read(head, sizeof head);
    if (got.error != 0 || got.count != sizeof head) return false;
    if (RecogniseFormat(std::span<const std::uint8_t>(head, kSignatureBytes)) !=
        PictureFormat::kBmp)
        return false;
    const BitmapFileHeader fh = BitmapFileHeader::Decode(head);
    const std::uint8_t* info = head + kFileHeaderSize;
    const BitmapInfoHeader ih = BitmapInfoHeader::Decode(info);
    if (fh.bfType != kBmpSignature || !IsPlain24BitBmp(ih) || ih.biWidth == 0 || ih.biHeight == 0)
        return false;
    const std::uint64_t stride = StrideOf(24, ih.biWidth);
    const std::uint64_t block = stride * static_cast<std::uint64_t>(ih.biHeight);
    if (block > std::numeric_limits<std::uint32_t>::max()) return false;
    const platform::LengthResult length = file.GetLength();
    if (length.error != 0 || fh.bfOffBits > length.length || length.length - fh.bfOffBits < block)
        return false;
    bmp = {ih.biWidth, ih.biHeight, stride, fh.bfOffBits, {ih.biXPelsPerMeter, ih.biYPelsPerMeter}};
    return true;
}

// Bands read from the input and written to the output.
class FileBands final : public StoredBands {
public:
    FileBands(InputRows& input, OutputRows& output, platform::ReplacingFile& file)
        : m_input(input), m_output(output), m_file(file) {}

    bool InPlace() const override { return false; }

    std::uint8_t* Fetch(std::int32_t top, std::int32_t count, std::uint8_t* place) override {
        return m_input.Fetch(top, count, place, m_readFailure) ? place : nullptr;
    }

    bool Store(std::int32_t top, std::int32_t count, const std::uint8_t* stored) override {
        const int error = m_output.Write(m_file, top, count, stored);
        if (error == 0) return true;
        m_writeFailure = {StreamResult::kCannotWrite, platform::DescribeError(error), 0, 0};
        return false;
    }

    // Once the loop is over: the failure the loop stopped at. A failed write comes first in the
    // loop's order wherever it is (see RunBands).
    const StreamResult& Failure() const {
        return m_writeFailure.kind != StreamResult::kDone ? m_writeFailure : m_readFailure;
    }

private:
    InputRows& m_input;
    OutputRows& m_output;
    platform::ReplacingFile& m_file;
    // Each stage's own, since fetching and storing run side by side.
    StreamResult m_readFailure, m_writeFailure;
};

StreamResult NotStreamed() {
    StreamResult result;
    result.kind = StreamResult::kNotStreamed;
    return result;
}

}  // namespace

StreamResult RenderFileStream(const std::string& input, const platform::Destination& output,
                              image::OutputFormat format, const pipeline::RenderSpec& renderSpec,
                              std::int32_t bandRows, const std::optional<resize::Frame>& frame) {
    if (!StreamWrites(format)) return NotStreamed();
    // A PNG's form must be known before its first row.
    std::optional<image::PictureColours> colours;
    if (format == image::OutputFormat::kPng && !(colours = pipeline::PossibleColours(renderSpec)))
        return NotStreamed();
    const platform::OpenResult opened = platform::OpenForReading(input);
    if (!opened.file) return NotStreamed();
    // The picture, its rows, and where they come from.
    PlainBmp bmp;
    std::unique_ptr<image::RowReader> decoder;
    std::unique_ptr<InputRows> source;
    std::uint8_t signature[image::kSignatureBytes];
    const platform::ReadResult got = opened.file->Read(signature, sizeof signature);
    if (got.error != 0 || got.count != sizeof signature || opened.file->Seek(0) != 0)
        return NotStreamed();
    // A decoder whose header was read, for a picture with pixels.
    const auto decoded = [&bmp, &source](image::RowReader& decoder) {
        if (!decoder.Ok() || decoder.Width() <= 0 || decoder.Height() <= 0) return false;
        bmp.width = decoder.Width();
        bmp.height = decoder.Height();
        bmp.stride = image::StrideOf(24, bmp.width);
        source = std::make_unique<DecodedRows>(decoder, bmp.stride);
        return true;
    };
    const image::ReadFormat* read = image::ReadFormatOf(signature);
    if (read == nullptr) return NotStreamed();
    if (read->openRows == nullptr) {
        if (!ReadPlainBmp(*opened.file, bmp)) return NotStreamed();
        source = std::make_unique<BmpRows>(*opened.file, bmp);
    } else {
        decoder = read->openRows(*opened.file);
        if (!decoded(*decoder)) return NotStreamed();
        // A picture to be turned upright is turned whole, by the held path.
        if (decoder->Orientation() != 1) return NotStreamed();
    }
    std::unique_ptr<InputRows> resized;
    if (frame) {
        if (image::CheckPictureSize("--resize", static_cast<std::uint64_t>(frame->width),
                                    static_cast<std::uint64_t>(frame->height)))
            return NotStreamed();  // refused as the whole path refuses it
        const resize::Plan plan = resize::PlanFor(bmp.width, bmp.height, *frame);
        resized = std::make_unique<ResizedRows>(*source, bmp.width, plan);
        bmp = {frame->width, frame->height, image::StrideOf(24, frame->width), 0, {}};
    }
    InputRows& rowsIn = resized ? *resized : *source;
    StreamResult result{StreamResult::kDone, {}, bmp.width, bmp.height};
    const RowsShape shape{bmp.width, bmp.height, bmp.stride};
    std::unique_ptr<OutputRows> out;
    std::unique_ptr<NetpbmOutput> netpbmOut;
    PngOutput* pngOut = nullptr;
    if (format == image::OutputFormat::kPng) {
        auto png = std::make_unique<PngOutput>(shape, *colours, halftone::ThreadPoolInUse());
        if (!png->Ok()) return NotStreamed();  // refused as the whole path refuses it
        pngOut = png.get();
        out = std::move(png);
    } else if (format == image::OutputFormat::kBmp) {
        const auto headers =
            image::EncodeBmpHeaders(bmp.width, bmp.height, bmp.stride, bmp.resolution);
        if (!headers) return NotStreamed();  // refused as the whole path refuses it
        out = std::make_unique<BmpOutput>(shape, *headers);
    } else {
        netpbmOut = std::make_unique<NetpbmOutput>(shape, format);
    }

    const std::int32_t band = bandRows > 0 ? bandRows : BandRowsFor(renderSpec.method, bmp.width);
    const std::int32_t rows = band < bmp.height ? band : bmp.height;
    pipeline::RenderRows render(renderSpec, bmp.width, bmp.height, rows);
    if (render.Start() == pipeline::Applied::kNoMemory) {
        result.kind = StreamResult::kNoMemory;
        return result;
    }
    if (netpbmOut) {
        if (!netpbmOut->Ok(rows)) {
            result.kind = StreamResult::kNoMemory;
            return result;
        }
        out = std::move(netpbmOut);
    }
    platform::ReplacingFile::Opened target = platform::ReplacingFile::Open(output);
    if (target.direct) return NotStreamed();
    if (!target.file) {
        result.kind = StreamResult::kCannotWrite;
        result.message = platform::DescribeError(target.error);
        return result;
    }
    FileBands bands(rowsIn, *out, *target.file);
    int error = target.file->Reserve(out->FileBytes());
    if (error == 0) error = target.file->WriteAt(0, out->Header());
    if (error == 0) {
        switch (RunBands(bands, render, bmp.width, bmp.height, bmp.stride, rows)) {
            case BandsOutcome::kDone:
                // Refused as the whole path refuses it; the temporary goes.
                if (std::string refusal = out->Refusal(); !refusal.empty()) {
                    result.kind = StreamResult::kRefused;
                    result.message = std::move(refusal);
                    return result;
                }
                error = target.file->Commit();
                result.methodMs = render.MethodMilliseconds();
                result.fileBytes = out->FileBytes();
                break;
            case BandsOutcome::kNoMemory:
                result.kind = StreamResult::kNoMemory;
                return result;
            case BandsOutcome::kFailed:
                // A colour the form cannot hold: the whole-picture path surveys the result.
                if (pngOut && pngOut->Outcome() == image::PngRowsEncoder::Added::kOutsideForm)
                    return NotStreamed();
                if (pngOut && pngOut->Outcome() == image::PngRowsEncoder::Added::kNoMemory) {
                    result.kind = StreamResult::kNoMemory;
                    return result;
                }
                result.kind = bands.Failure().kind;
                result.message = bands.Failure().message;
                return result;
        }
    }
    if (error != 0) {
        result.kind = StreamResult::kCannotWrite;
        result.message = platform::DescribeError(error);
    }
    return result;
}

}  // namespace stream
