// The written headers describe the written file, whatever header the input carried.
#include "image/BmpWriter.h"

namespace image {

// Turns a loaded picture into BMP bytes. The headers are built first from its size, stride and
// resolution, and when they cannot be made the encoding ends before any row is copied.
std::optional<std::array<std::uint8_t, kBmpHeadersSize>> EncodeBmpHeaders(const CMyDIB& picture) {
    const BitmapInfoHeader read = picture.GetInfoHeader();
    return EncodeBmpHeaders(read.biWidth, read.biHeight, picture.GetStride(),
                            {read.biXPelsPerMeter, read.biYPelsPerMeter});
}

std::optional<std::vector<std::uint8_t>> EncodeBmp24(const CMyDIB& picture) {
    const auto headers = EncodeBmpHeaders(picture);
    if (!headers) return std::nullopt;
    std::vector<std::uint8_t> file(headers->begin(), headers->end());
    // Rows go out exactly as stored, so the stride given to the headers must match them.
    file.insert(file.end(), picture.GetBits(), picture.GetBits() + picture.GetBlockSize());
    return file;
}

}  // namespace image
