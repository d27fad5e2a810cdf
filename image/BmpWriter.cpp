// The written headers describe the written file, whatever header the input carried.
#include "image/BmpWriter.h"

#include <cstring>
#include <limits>

namespace image {

std::optional<std::array<std::uint8_t, kBmpHeadersSize>> EncodeBmpHeaders(const CMyDIB& picture) {
    const std::size_t block = picture.GetBlockSize();
    if (block > std::numeric_limits<std::uint32_t>::max() - kBmpHeadersSize) return std::nullopt;

    std::array<std::uint8_t, kBmpHeadersSize> headers{};
    std::uint8_t* p = headers.data();
    WriteLe16(p, kBmpSignature);
    WriteLe32(p + 2, static_cast<std::uint32_t>(kBmpHeadersSize + block));
    WriteLe32(p + 10, static_cast<std::uint32_t>(kBmpHeadersSize));

    std::uint8_t* info = p + kFileHeaderSize;
    std::memcpy(info, picture.GetBMI(), kInfoHeaderSize);
    WriteLe32(info, kInfoHeaderSize);                         // biSize
    WriteLe32(info + 20, static_cast<std::uint32_t>(block));  // biSizeImage
    WriteLe32(info + 32, 0);                                  // biClrUsed: no colour table
    WriteLe32(info + 36, 0);                                  // biClrImportant
    return headers;
}

std::optional<std::vector<std::uint8_t>> EncodeBmp24(const CMyDIB& picture) {
    const auto headers = EncodeBmpHeaders(picture);
    if (!headers) return std::nullopt;
    std::vector<std::uint8_t> file(headers->begin(), headers->end());
    file.insert(file.end(), picture.GetBits(), picture.GetBits() + picture.GetBlockSize());
    return file;
}

}  // namespace image
