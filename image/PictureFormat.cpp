// Signatures: the ones Quenby reads, and a few common ones it names when it refuses them.
#include "image/PictureFormat.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "image/Formats.h"

namespace image {
namespace {

// The first match wins, and null means that no signature here fits. The sv literals carry their
// length, so the NULs inside some signatures are compared too: "II*\0"sv is four bytes, where a
// plain C string would end after three.
const char* NameOf(std::span<const std::uint8_t> b) {
    using namespace std::string_view_literals;
    if (HasBytesAt(b, "GIF8"sv)) return "GIF";
    if (HasBytesAt(b, "II*\0"sv) || HasBytesAt(b, "MM\0*"sv)) return "TIFF";
    // RIFF is a container that other kinds of file share, so the tag at offset 8, after the four
    // size bytes, decides.
    if (HasBytesAt(b, "RIFF"sv) && HasBytesAt(b, "WEBP"sv, 8)) return "WebP";
    if (HasBytesAt(b, "\0\0\1\0"sv)) return "Windows icon";
    if (HasBytesAt(b, "8BPS"sv)) return "Photoshop";
    if (HasBytesAt(b, "%PDF"sv)) return "PDF";
    if (HasBytesAt(b, "P7"sv)) return "Netpbm PAM";
    if (HasBytesAt(b, "qoif"sv)) return "QOI";
    if (HasBytesAt(b, "gimp xcf"sv)) return "GIMP XCF";
    if (HasBytesAt(b, "\0\0\0\x0CjP  "sv) || HasBytesAt(b, "\xFF\x4F\xFF\x51"sv))
        return "JPEG 2000";
    // The first four bytes hold the box's size, which varies, so the test starts at 4 and needs 12
    // bytes in all.
    if (HasBytesAt(b, "ftypavif"sv, 4)) return "AVIF";
    if (HasBytesAt(b, "ftyphei"sv, 4) || HasBytesAt(b, "ftypmif1"sv, 4)) return "HEIF";
    if (HasBytesAt(b, "\xFF\x0A"sv)) return "JPEG XL";
    if (HasBytesAt(b, "<?xml"sv) || HasBytesAt(b, "<svg"sv)) return "SVG or XML";
    return nullptr;
}

}  // namespace

PictureFormat RecogniseFormat(std::span<const std::uint8_t> start) {
    const ReadFormat* format = ReadFormatOf(start);
    return format != nullptr ? format->format : PictureFormat::kUnknown;
}

bool HasBytesAt(std::span<const std::uint8_t> bytes, std::string_view prefix, std::size_t at) {
    // The length is tested first, so memcmp never reads past a short file: 3 bytes against a
    // 4-byte prefix give false.
    return bytes.size() >= at + prefix.size() &&
           std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
}

std::string DescribeUnreadable(std::span<const std::uint8_t> start) {
    if (start.empty()) return "not a picture Quenby reads (the file is empty)";
    std::string text = "not a picture Quenby reads (starts with";
    for (std::size_t i = 0; i < start.size() && i < 4; ++i) {
        // Exactly a space, two digits and the NUL: a byte is at most FF.
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", start[i]);
        text += hex;
    }
    if (const char* name = NameOf(start)) text += std::string(": ") + name;
    return text + ")";
}

}  // namespace image
