// The input is taken only when the whole-picture reader would take it the same way: a BMP that
// its plain 24-bit path keeps as stored (the same tests), a PNG in one pass or a Netpbm picture
// (their readers' own rows); everything else is left to that reader.
#include "stream/BmpStream.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

#include "image/BmpFormat.h"
#include "image/NetpbmReader.h"
#include "image/PictureFormat.h"
#include "image/PngReader.h"
#include "platform/File.h"
#include "platform/ReplaceFile.h"
#include "stream/BandMethod.h"
#include "stream/BandedRows.h"

namespace stream {
namespace {

struct PlainBmp {
    std::int32_t width = 0, height = 0;
    std::uint64_t stride = 0;
    std::uint64_t rowsAt = 0;
    image::PelsPerMeter resolution;
};

BmpStreamResult CannotRead(std::string message) {
    BmpStreamResult result;
    result.kind = BmpStreamResult::kCannotRead;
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
                       BmpStreamResult& failure) = 0;
};

// A plain BMP's rows, read at their offsets.
class BmpRows final : public InputRows {
public:
    BmpRows(platform::File& file, const PlainBmp& bmp) : m_file(file), m_bmp(bmp) {}

    bool Fetch(std::int32_t top, std::int32_t count, std::uint8_t* rows,
               BmpStreamResult& failure) override {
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
    const PlainBmp& m_bmp;
};

// A decoded picture's rows (image::PngRows, image::NetpbmRows) as its reader decodes them,
// top-down; the fill bytes stay zero, as in the rows the whole-picture readers decode.
template <typename Decoder>
class DecodedRows final : public InputRows {
public:
    DecodedRows(Decoder& decoder, std::uint64_t stride) : m_decoder(decoder), m_stride(stride) {}

    bool Fetch(std::int32_t, std::int32_t count, std::uint8_t* rows,
               BmpStreamResult& failure) override {
        for (std::int32_t i = 0; i < count; ++i)
            if (!m_decoder.Read(rows + m_stride * static_cast<std::uint64_t>(count - 1 - i))) {
                failure = CannotRead(m_decoder.Error().message);
                return false;
            }
        return true;
    }

private:
    Decoder& m_decoder;
    std::uint64_t m_stride;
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
    if (fh.bfType != kBmpSignature || ih.biSize == kOs2InfoHeaderSize ||
        ih.biSize == kOs2ShortInfoHeaderSize || ih.biBitCount != 24 || ih.biCompression != 0 ||
        ih.biWidth <= 0 || ih.biHeight <= 0)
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

// Bands read from the input and written to the output at their offsets.
class FileBands final : public StoredBands {
public:
    FileBands(InputRows& input, platform::ReplacingFile& output, const PlainBmp& picture,
              std::uint8_t* buffer)
        : m_input(input), m_output(output), m_picture(picture), m_buffer(buffer) {}

    std::uint8_t* Fetch(std::int32_t top, std::int32_t count) override {
        return m_input.Fetch(top, count, m_buffer, m_failure) ? m_buffer : nullptr;
    }

    bool Store(std::int32_t top, std::int32_t count) override {
        const std::uint64_t at =
            image::kBmpHeadersSize +
            m_picture.stride * static_cast<std::uint64_t>(m_picture.height - top - count);
        const int error =
            m_output.WriteAt(at, {m_buffer, static_cast<std::size_t>(m_picture.stride) *
                                                static_cast<std::size_t>(count)});
        if (error == 0) return true;
        m_failure = {BmpStreamResult::kCannotWrite, platform::DescribeError(error), 0, 0};
        return false;
    }

    const BmpStreamResult& Failure() const { return m_failure; }

private:
    InputRows& m_input;
    platform::ReplacingFile& m_output;
    const PlainBmp& m_picture;
    std::uint8_t* m_buffer;
    BmpStreamResult m_failure;
};

BmpStreamResult NotStreamed() {
    BmpStreamResult result;
    result.kind = BmpStreamResult::kNotStreamed;
    return result;
}

}  // namespace

BmpStreamResult RenderBmpStream(const std::string& input, const std::string& output,
                                const pipeline::ProcessSettings& settings, std::int32_t bandRows) {
    const platform::OpenResult opened = platform::OpenForReading(input);
    if (!opened.file) return NotStreamed();
    // The picture, its rows, and where they come from.
    PlainBmp bmp;
    std::unique_ptr<image::PngRows> png;
    std::unique_ptr<image::NetpbmRows> netpbm;
    std::unique_ptr<InputRows> source;
    std::uint8_t signature[image::kSignatureBytes];
    const platform::ReadResult got = opened.file->Read(signature, sizeof signature);
    if (got.error != 0 || got.count != sizeof signature || opened.file->Seek(0) != 0)
        return NotStreamed();
    // A decoder whose header was read, for a picture with pixels.
    const auto decoded = [&bmp, &source](auto& decoder) {
        if (!decoder->Ok() || decoder->Width() <= 0 || decoder->Height() <= 0) return false;
        bmp.width = decoder->Width();
        bmp.height = decoder->Height();
        bmp.stride = image::StrideOf(24, bmp.width);
        source = std::make_unique<DecodedRows<std::remove_reference_t<decltype(*decoder)>>>(
            *decoder, bmp.stride);
        return true;
    };
    switch (image::RecogniseFormat(signature)) {
        case image::PictureFormat::kBmp:
            if (!ReadPlainBmp(*opened.file, bmp)) return NotStreamed();
            source = std::make_unique<BmpRows>(*opened.file, bmp);
            break;
        case image::PictureFormat::kPng:
            png = std::make_unique<image::PngRows>(*opened.file);
            if (!decoded(png)) return NotStreamed();
            break;
        case image::PictureFormat::kNetpbm:
            netpbm = std::make_unique<image::NetpbmRows>(*opened.file);
            if (!decoded(netpbm)) return NotStreamed();
            break;
        default:
            return NotStreamed();
    }
    BmpStreamResult result{BmpStreamResult::kDone, {}, bmp.width, bmp.height};
    const auto headers = image::EncodeBmpHeaders(bmp.width, bmp.height, bmp.stride, bmp.resolution);
    if (!headers) return NotStreamed();  // refused as the whole path refuses it

    const std::int32_t band = bandRows > 0 ? bandRows : BandRowsFor(settings.code, bmp.width);
    const std::int32_t rows = band < bmp.height ? band : bmp.height;
    BandMethod method(settings, bmp.width, bmp.height, rows);
    if (method.Start() == pipeline::Applied::kNoMemory) {
        result.kind = BmpStreamResult::kNoMemory;
        return result;
    }
    // Zeroed: fill bytes a source does not read stay zero.
    std::unique_ptr<std::uint8_t[]> buffer(
        new (std::nothrow)
            std::uint8_t[static_cast<std::size_t>(bmp.stride) * static_cast<std::size_t>(rows)]());
    if (!buffer) {
        result.kind = BmpStreamResult::kNoMemory;
        return result;
    }

    platform::ReplacingFile::Opened target = platform::ReplacingFile::Open(output);
    if (target.direct) return NotStreamed();
    if (!target.file) {
        result.kind = BmpStreamResult::kCannotWrite;
        result.message = platform::DescribeError(target.error);
        return result;
    }
    FileBands bands(*source, *target.file, bmp, buffer.get());
    int error =
        target.file->Reserve(image::kBmpHeadersSize + bmp.stride * std::uint64_t(bmp.height));
    if (error == 0) error = target.file->WriteAt(0, *headers);
    if (error == 0) {
        switch (RunBands(bands, method, bmp.width, bmp.height, bmp.stride, rows)) {
            case BandsOutcome::kDone:
                error = target.file->Commit();
                result.methodMs = method.MethodMilliseconds();
                break;
            case BandsOutcome::kNoMemory:
                result.kind = BmpStreamResult::kNoMemory;
                return result;
            case BandsOutcome::kFailed:
                result.kind = bands.Failure().kind;
                result.message = bands.Failure().message;
                return result;
        }
    }
    if (error != 0) {
        result.kind = BmpStreamResult::kCannotWrite;
        result.message = platform::DescribeError(error);
    }
    return result;
}

}  // namespace stream
