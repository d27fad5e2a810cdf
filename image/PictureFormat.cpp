// Signatures: the ones Quenby reads, and a few common ones it names when it refuses them.
#include "image/PictureFormat.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace image {
namespace {

// The length is tested first, so a file shorter than the signature simply doesn't match and
// nothing is read past its end.
bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view prefix, std::size_t at = 0) {
    return bytes.size() >= at + prefix.size() &&
           std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
}

// '#' counts because a comment may directly follow the magic number.
bool IsNetpbmSeparator(std::uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == '#';
}

const char* NameOf(std::span<const std::uint8_t> b) {
    using namespace std::string_view_literals;
    if (StartsWith(b, "GIF8"sv)) return "GIF";
    // The sv suffix keeps the zero bytes in the signature; converted from a plain literal, the
    // prefix would end at the first zero and "\0\0\1\0" would match everything.
    if (StartsWith(b, "II*\0"sv) || StartsWith(b, "MM\0*"sv)) return "TIFF";
    // RIFF also holds other kinds of file, such as WAV, so the type after the four-byte size must
    // match too. This needs all 12 signature bytes.
    if (StartsWith(b, "RIFF"sv) && StartsWith(b, "WEBP"sv, 8)) return "WebP";
    if (StartsWith(b, "\0\0\1\0"sv)) return "Windows icon";
    if (StartsWith(b, "8BPS"sv)) return "Photoshop";
    if (StartsWith(b, "%PDF"sv)) return "PDF";
    if (StartsWith(b, "P7"sv)) return "Netpbm PAM";
    if (StartsWith(b, "qoif"sv)) return "QOI";
    if (StartsWith(b, "gimp xcf"sv)) return "GIMP XCF";
    if (StartsWith(b, "\0\0\0\x0CjP  "sv) || StartsWith(b, "\xFF\x4F\xFF\x51"sv))
        return "JPEG 2000";
    // These files open with a four-byte box length that varies, so the comparison starts at offset
    // 4.
    if (StartsWith(b, "ftypavif"sv, 4)) return "AVIF";
    if (StartsWith(b, "ftyphei"sv, 4) || StartsWith(b, "ftypmif1"sv, 4)) return "HEIF";
    if (StartsWith(b, "\xFF\x0A"sv)) return "JPEG XL";
    if (StartsWith(b, "<?xml"sv) || StartsWith(b, "<svg"sv)) return "SVG or XML";
    return nullptr;
}

}  // namespace

PictureFormat RecogniseFormat(std::span<const std::uint8_t> b) {
    using namespace std::string_view_literals;
    if (StartsWith(b, "BM"sv)) return PictureFormat::kBmp;
    if (StartsWith(b, "\x89PNG"sv)) return PictureFormat::kPng;
    if (StartsWith(b, "\xFF\xD8\xFF"sv)) return PictureFormat::kJpeg;
    // The third byte keeps text such as "P5x" from passing for Netpbm. "P7" falls outside the
    // digit range and is left for NameOf to name.
    if (b.size() >= 3 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6' && IsNetpbmSeparator(b[2]))
        return PictureFormat::kNetpbm;
    return PictureFormat::kUnknown;
}

std::string DescribeUnreadable(std::span<const std::uint8_t> start) {
    if (start.empty()) return "not a picture Quenby reads (the file is empty)";
    std::string text = "not a picture Quenby reads (starts with";
    for (std::size_t i = 0; i < start.size() && i < 4; ++i) {
        // Exactly enough for a space, two digits and the terminating zero, as a byte never needs
        // more than two hex digits.
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", start[i]);
        text += hex;
    }
    // The name is sought in all the bytes given, not just the four printed: WebP shows as 52 49 46
    // 46 but is told by bytes 8 to 11.
    if (const char* name = NameOf(start)) text += std::string(": ") + name;
    return text + ")";
}

}  // namespace image
