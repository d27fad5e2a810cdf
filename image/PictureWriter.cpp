#include "image/PictureWriter.h"

#include <algorithm>
#include <thread>

#include "image/BmpWriter.h"
#include "image/ColourSurvey.h"
#include "image/NetpbmWriter.h"
#include "image/PngWriter.h"
#include "platform/File.h"
#include "platform/ReplaceFile.h"

namespace image {
namespace {

constexpr const char* kTooLargeForBmp = "picture too large for a BMP file";

int ThreadsOf(int threads) {
    if (threads > 0) return threads;
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 64u));
}

}  // namespace

EncodedFile EncodePicture(const CMyDIB& picture, OutputFormat format, int threads) {
    if (format == OutputFormat::kBmp) {
        auto bytes = EncodeBmp24(picture);
        if (!bytes) return Refuse(kTooLargeForBmp);
        return {std::move(*bytes), {}};
    }
    const StoredRows rows = RowsOf(picture);
    const PictureColours colours = SurveyColours(rows, ThreadsOf(threads));
    if (format == OutputFormat::kPng) return EncodePng(rows, colours, ThreadsOf(threads));
    return EncodeNetpbm(rows, colours, format);
}

WriteResult WritePicture(const CMyDIB& picture, const std::string& path, OutputFormat format,
                         int threads) {
    int error = 0;
    if (format == OutputFormat::kBmp) {
        // The rows go out straight from the picture: no copy of a large block.
        const auto headers = EncodeBmpHeaders(picture);
        if (!headers) return {WriteFailure::kRefused, kTooLargeForBmp};
        const std::span<const std::uint8_t> rows(picture.GetBits(), picture.GetBlockSize());
        error = platform::WriteFileReplacing(path, {*headers, rows});
    } else {
        const EncodedFile file = EncodePicture(picture, format, threads);
        if (!file.refusal.empty()) return {WriteFailure::kRefused, file.refusal};
        error = platform::WriteFileReplacing(path, {file.bytes});
    }
    if (error != 0) return {WriteFailure::kInputOutput, platform::DescribeError(error)};
    return {};
}

}  // namespace image
