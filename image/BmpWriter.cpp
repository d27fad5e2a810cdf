// The written headers describe the written file, whatever header the input carried.
#include "image/BmpWriter.h"

#include <cstring>
#include <limits>

namespace image {

std::optional<std::vector<std::uint8_t>> EncodeBmp24(const CMyDIB& picture) {
    constexpr std::size_t kHeaders = kFileHeaderSize + kInfoHeaderSize;
    const std::size_t block = picture.GetBlockSize();
    if (block > std::numeric_limits<std::uint32_t>::max() - kHeaders) return std::nullopt;

    std::vector<std::uint8_t> file(kHeaders + block);
    std::uint8_t* p = file.data();
    WriteLe16(p, kBmpSignature);
    WriteLe32(p + 2, static_cast<std::uint32_t>(file.size()));
    WriteLe32(p + 6, 0);
    WriteLe32(p + 10, static_cast<std::uint32_t>(kHeaders));

    std::uint8_t* info = p + kFileHeaderSize;
    std::memcpy(info, picture.GetBMI(), kInfoHeaderSize);
    WriteLe32(info, kInfoHeaderSize);                             // biSize
    WriteLe32(info + 20, static_cast<std::uint32_t>(block));      // biSizeImage
    WriteLe32(info + 32, 0);                                      // biClrUsed: no colour table
    WriteLe32(info + 36, 0);                                      // biClrImportant

    if (block > 0) std::memcpy(p + kHeaders, picture.GetBits(), block);
    return file;
}

}  // namespace image
