#include "image/PictureWriter.h"

#include "image/BmpWriter.h"
#include "image/ColourSurvey.h"
#include "image/NetpbmWriter.h"
#include "image/PngWriter.h"
#include "platform/File.h"
#include "platform/ReplaceFile.h"

namespace image {
namespace {

constexpr const char* kTooLargeForBmp = "picture too large for a BMP file";

}  // namespace

EncodedFile EncodePicture(const CMyDIB& picture, OutputFormat format, parallel::ThreadPool* pool) {
    if (format == OutputFormat::kBmp) {
        auto bytes = EncodeBmp24(picture);
        if (!bytes) return Refuse(kTooLargeForBmp);
        return {std::move(*bytes), {}};
    }
    const StoredRows rows = RowsOf(picture);
    const PictureColours colours = SurveyColours(rows, pool);
    if (format == OutputFormat::kPng) return EncodePng(rows, colours, pool);
    return EncodeNetpbm(rows, colours, format);
}

WriteResult WritePicture(const CMyDIB& picture, const platform::Destination& destination,
                         OutputFormat format, parallel::ThreadPool* pool) {
    int error = 0;
    if (format == OutputFormat::kBmp) {
        // The rows go out straight from the picture: no copy of a large block.
        const auto headers = EncodeBmpHeaders(picture);
        if (!headers) return {WriteFailure::kRefused, kTooLargeForBmp};
        const std::span<const std::uint8_t> rows(picture.GetBits(), picture.GetBlockSize());
        error = platform::WriteFileReplacing(destination, {*headers, rows});
    } else {
        const EncodedFile file = EncodePicture(picture, format, pool);
        if (!file.refusal.empty()) return {WriteFailure::kRefused, file.refusal};
        error = platform::WriteFileReplacing(destination, {file.bytes});
    }
    if (error != 0) return {WriteFailure::kInputOutput, platform::DescribeError(error)};
    return {};
}

}  // namespace image
