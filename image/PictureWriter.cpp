/*
 * Encodes a picture and puts the result in its destination, turning each failure into a kind and a
 * message. BMP goes out as headers followed by the picture's own rows; the other formats are
 * encoded whole in memory first. Both paths leave a platform error code, zero for success, which
 * is judged once at the end.
 */
#include "image/PictureWriter.h"

#include "image/BmpWriter.h"
#include "image/Formats.h"
#include "platform/File.h"
#include "platform/ReplaceFile.h"

namespace image {

EncodedFile EncodePicture(const CMyDIB& picture, OutputFormat format, parallel::ThreadPool* pool) {
    return WriteFormatOf(format).encode(picture, pool);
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
        // A refusal returns before the destination is touched.
        if (!file.refusal.empty()) return {WriteFailure::kRefused, file.refusal};
        error = platform::WriteFileReplacing(destination, {file.bytes});
    }
    if (error != 0) return {WriteFailure::kInputOutput, platform::DescribeError(error)};
    return {};
}

}  // namespace image
