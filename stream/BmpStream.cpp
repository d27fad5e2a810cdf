// The input is taken only when the whole-picture reader would take it as it is (the same tests
// as its plain 24-bit path); everything else is left to that reader.
#include "stream/BmpStream.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "image/BmpFormat.h"
#include "image/PictureFormat.h"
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

// Bands read from the input at their offsets and written to the output at theirs.
class FileBands final : public StoredBands {
public:
    FileBands(platform::File& input, platform::ReplacingFile& output, const PlainBmp& bmp,
              std::uint8_t* buffer)
        : m_input(input), m_output(output), m_bmp(bmp), m_buffer(buffer) {}

    std::uint8_t* Fetch(std::int32_t top, std::int32_t count) override {
        const std::size_t bytes = Bytes(count);
        int error = m_input.Seek(m_bmp.rowsAt + Offset(top, count));
        platform::ReadResult got{};
        if (error == 0) {
            got = m_input.Read(m_buffer, bytes);
            error = got.error;
        }
        if (error != 0) {
            m_failure = {BmpStreamResult::kCannotRead,
                         "read error: " + platform::DescribeError(error), 0, 0};
            return nullptr;
        }
        if (got.count != bytes) {  // the file shrank since its length was read
            m_failure = {BmpStreamResult::kCannotRead,
                         "pixel rows are short (the file ended early)", 0, 0};
            return nullptr;
        }
        return m_buffer;
    }

    bool Store(std::int32_t top, std::int32_t count) override {
        const int error =
            m_output.WriteAt(image::kBmpHeadersSize + Offset(top, count), {m_buffer, Bytes(count)});
        if (error == 0) return true;
        m_failure = {BmpStreamResult::kCannotWrite, platform::DescribeError(error), 0, 0};
        return false;
    }

    const BmpStreamResult& Failure() const { return m_failure; }

private:
    std::size_t Bytes(std::int32_t count) const {
        return static_cast<std::size_t>(m_bmp.stride) * static_cast<std::size_t>(count);
    }
    // Where the stored rows of lines top..top + count − 1 begin, from the first stored row.
    std::uint64_t Offset(std::int32_t top, std::int32_t count) const {
        return m_bmp.stride * static_cast<std::uint64_t>(m_bmp.height - top - count);
    }

    platform::File& m_input;
    platform::ReplacingFile& m_output;
    const PlainBmp& m_bmp;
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
    PlainBmp bmp;
    if (!opened.file || !ReadPlainBmp(*opened.file, bmp)) return NotStreamed();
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
    std::unique_ptr<std::uint8_t[]> buffer(
        new (std::nothrow)
            std::uint8_t[static_cast<std::size_t>(bmp.stride) * static_cast<std::size_t>(rows)]);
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
    FileBands bands(*opened.file, *target.file, bmp, buffer.get());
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
