/*
 * Matches a picture's first bytes to a format, then lets that format's header reader fetch what it
 * needs through the same callback. Files and memory differ only in that callback. Too few bytes or
 * no match gives a default result.
 */
#include "cli/PictureSize.h"

#include <algorithm>
#include <cstring>

#include "image/Formats.h"
#include "platform/File.h"

namespace cli {

PictureSize ProbePictureSize(const ReadAt& read) {
    std::uint8_t start[image::kSignatureBytes];
    if (read(0, start, sizeof start) != sizeof start) return {};
    const image::ReadFormat* format = image::ReadFormatOf(start);
    return format != nullptr ? format->headerFacts(read) : PictureSize{};
}

PictureSize ProbePictureFile(const std::string& path) {
    const platform::OpenResult opened = platform::OpenForReading(path);
    if (!opened.file) return {};
    platform::File& file = *opened.file;
    return ProbePictureSize([&file](std::uint64_t offset, std::uint8_t* buffer, std::size_t count) {
        // A failed seek or read counts as zero bytes, like the end of the data.
        if (file.Seek(offset) != 0) return std::size_t{0};
        const platform::ReadResult got = file.Read(buffer, count);
        return got.error != 0 ? std::size_t{0} : got.count;
    });
}

PictureSize ProbePictureBytes(std::span<const std::uint8_t> bytes) {
    return ProbePictureSize([bytes](std::uint64_t offset, std::uint8_t* buffer, std::size_t count) {
        if (offset >= bytes.size()) return std::size_t{0};
        // Cannot wrap, as offset is below the size: 10 bytes, offset 8 and count 4 give 2.
        const std::size_t n = std::min<std::uint64_t>(count, bytes.size() - offset);
        std::memcpy(buffer, bytes.data() + offset, n);
        return n;
    });
}

}  // namespace cli
