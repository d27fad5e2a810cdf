/*
 * Finds a picture's size and whether it can be streamed by picking a few header fields through the
 * caller's read function, without decoding pixels. BMP and PNG have their fields at fixed offsets,
 * JPEG is walked segment by segment to its frame header, and Netpbm's sides are parsed as text.
 * Each function passes its two sides through Sized, and a short read of the fields it needs gives
 * a default HeaderFacts with known false. Nothing is kept between calls.
 */
#include "image/HeaderFacts.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "image/BmpFormat.h"
#include "image/ExifOrientation.h"

namespace image {
namespace {

std::uint32_t Be16(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 8 | p[1];
}
std::uint32_t Be32(const std::uint8_t* p) {
    return Be16(p) << 16 | Be16(p + 2);
}
std::uint32_t Le32(const std::uint8_t* p) {
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

// The sides come in as 64-bit values so that an unsigned 32-bit field such as 0xFFFFFFFF stays a
// large positive number and is refused here, not wrapped to -1.
HeaderFacts Sized(std::int64_t width, std::int64_t height) {
    HeaderFacts size;
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return size;
    size.known = true;
    size.width = static_cast<std::int32_t>(width);
    size.height = static_cast<std::int32_t>(height);
    return size;
}

// Gives 0 for a size that Sized refused, since its sides are still 0.
std::uint64_t RowsBytes(const HeaderFacts& size) {
    return StrideOf(24, size.width) * static_cast<std::uint64_t>(size.height);
}

}  // namespace

HeaderFacts BmpHeaderFacts(const ReadAt& read) {
    std::uint8_t h[30];
    if (read(0, h, sizeof h) != sizeof h) return {};
    const std::uint32_t infoSize = Le32(h + 14);
    if (infoSize == 12) {  // the OS/2 layout: 16-bit sides
        return Sized(h[18] | h[19] << 8, h[20] | h[21] << 8);
    }
    const auto width = static_cast<std::int32_t>(Le32(h + 18));
    const auto height = static_cast<std::int32_t>(Le32(h + 22));
    // Negated in 64 bits, because the lowest 32-bit height has no positive counterpart; Sized then
    // refuses it.
    HeaderFacts size = Sized(width, height < 0 ? -std::int64_t{height} : height);
    std::uint8_t headers[kBmpHeadersSize];
    // A file too short for this second, longer read keeps its size but is not streamed. Neither is
    // a top-down picture, whose height is negative.
    size.streams = read(0, headers, sizeof headers) == sizeof headers &&
                   IsPlain24BitBmp(BitmapInfoHeader::Decode(headers + kFileHeaderSize)) &&
                   height > 0;
    return size;
}

HeaderFacts PngHeaderFacts(const ReadAt& read) {
    // 8 bytes of signature, 4 of length, 4 of type and 13 of IHDR make 29; the last of them is the
    // interlace method.
    std::uint8_t h[29];  // the signature and IHDR, which comes first
    if (read(0, h, sizeof h) != sizeof h || std::memcmp(h + 12, "IHDR", 4) != 0) return {};
    HeaderFacts size = Sized(Be32(h + 16), Be32(h + 20));
    size.streams = size.known;
    if (h[28] != 0) size.streamHeld = RowsBytes(size) / 2;
    return size;
}

HeaderFacts JpegHeaderFacts(const ReadAt& read) {
    std::uint64_t at = 2;  // past SOI
    bool exifSeen = false, turned = false;
    // The bound ends the walk on a file that never reaches a frame header; a fill byte uses up a
    // step as well.
    for (int segments = 0; segments < 4096; ++segments) {
        std::uint8_t m[2];
        if (read(at, m, 2) != 2 || m[0] != 0xFF) return {};
        if (m[1] == 0xFF) {  // fill
            ++at;
            continue;
        }
        at += 2;
        if (m[1] == 0x01 || (m[1] >= 0xD0 && m[1] <= 0xD8)) continue;  // no length
        std::uint8_t s[7];
        if (read(at, s, sizeof s) != sizeof s) return {};
        const std::uint8_t k = m[1];
        if (k == 0xE1 && !exifSeen && Be16(s) >= 2) {
            // An EXIF segment's orientation: a picture to be turned upright is held.
            std::vector<std::uint8_t> app1(Be16(s) - 2u);
            if (read(at + 2, app1.data(), app1.size()) != app1.size()) return {};
            // An APP1 of another kind, such as XMP, leaves this false, so the search goes on to
            // the next one.
            exifSeen = app1.size() >= 4 && std::memcmp(app1.data(), "Exif", 4) == 0;
            turned = JpegApp1Orientation(app1) != kStoredOrientation;
        }
        // These are the frame headers; C4, C8 and CC lie in the same range but mark other
        // segments. After the 2-byte length and the precision come height, then width.
        if (k >= 0xC0 && k <= 0xCF && k != 0xC4 && k != 0xC8 && k != 0xCC) {
            HeaderFacts size = Sized(Be16(s + 5), Be16(s + 3));
            size.streams = size.known && !turned;
            // A progressive picture's coefficients, held until the last scan: up to 6 bytes a
            // pixel (4:4:4), twice its rows.
            if (k == 0xC2 || k == 0xC6 || k == 0xCA || k == 0xCE)
                size.streamHeld = 2 * RowsBytes(size);
            return size;
        }
        // The length counts its own two bytes, so this lands on the next marker.
        at += Be16(s);
    }
    return {};
}

HeaderFacts NetpbmHeaderFacts(const ReadAt& read) {
    std::uint8_t h[4096];
    const std::size_t n = read(0, h, sizeof h);
    std::size_t i = 2;
    std::int64_t sides[2] = {0, 0};
    for (std::int64_t& side : sides) {
        while (i < n && (std::strchr(" \t\n\r\v\f", h[i]) != nullptr || h[i] == '#')) {
            // Stops on the line end without taking it; the outer loop then skips it as white
            // space.
            if (h[i] == '#')
                while (i < n && h[i] != '\n' && h[i] != '\r') ++i;
            else
                ++i;
        }
        if (i == n || h[i] < '0' || h[i] > '9') return {};
        for (; i < n && h[i] >= '0' && h[i] <= '9'; ++i) {
            side = side * 10 + (h[i] - '0');
            // Tested after each digit, so side stays far below the 64-bit limit however many
            // digits follow: 2147483648 is refused at its last digit.
            if (side > INT32_MAX) return {};
        }
    }
    HeaderFacts size = Sized(sides[0], sides[1]);
    size.streams = size.known;
    return size;
}

}  // namespace image
