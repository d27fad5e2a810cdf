/*
 * Decodes PNG and raw Netpbm files into top-down blue-green-red work images, and reads the
 * declared form out of a PNG header. The PNG path lets libpng produce the pixels, then walks the
 * chunks again and inflates the image data through zlib as a second, stricter check. The Netpbm
 * path parses the text header itself and accepts just one exact spelling and file size. Refusals
 * come back as an empty optional.
 */
#include "tests/support/IndependentDecoders.h"

#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace testing_support {
namespace {

// Each byte is widened before its shift; as a promoted int, a top byte of 0x80 or more would reach
// the sign bit.
std::uint32_t Be32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The IDAT chunks' data inflate as one zlib stream with a correct checksum and nothing after it
// (libpng stops reading once it has every row, so it does not always look).
bool ImageDataIsOneZlibStream(const std::vector<std::uint8_t>& file) {
    std::vector<std::uint8_t> data;
    // Starts after the 8-byte signature. A chunk has 12 bytes around its data: length, type and
    // CRC. The CRC is not compared here.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::size_t length = Be32(&file[at]);
        if (at + 12 + length > file.size()) return false;
        if (std::memcmp(&file[at + 4], "IDAT", 4) == 0)
            data.insert(data.end(), &file[at + 8], &file[at + 8] + length);
        at += 12 + length;
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return false;
    std::vector<std::uint8_t> out(1 << 16);
    z.next_in = data.data();
    z.avail_in = static_cast<uInt>(data.size());
    int status = Z_OK;
    // The output is overwritten on each turn, as only the final status counts. A stream that ends
    // early makes no more progress, so inflate returns Z_BUF_ERROR and the loop stops.
    while (status == Z_OK) {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        status = inflate(&z, Z_NO_FLUSH);
    }
    inflateEnd(&z);
    return status == Z_STREAM_END && z.avail_in == 0;
}

}  // namespace

PngForm PngFormOf(const std::vector<std::uint8_t>& file) {
    PngForm form;
    // 8 signature bytes plus a 25-byte IHDR chunk make 33; a shorter file keeps the zero form.
    if (file.size() < 33) return form;
    form.bitDepth = file[24];
    form.colourType = file[25];
    // The chunk after IHDR, if it is PLTE.
    if (file.size() >= 41 && std::memcmp(&file[37], "PLTE", 4) == 0)
        form.paletteEntries = static_cast<int>(Be32(&file[33]) / 3);
    return form;
}

std::optional<WorkImage> ReadPng(const std::vector<std::uint8_t>& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return std::nullopt;
    // Set after the begin call, which fills in the file's own format, and before PNG_IMAGE_SIZE,
    // which depends on it.
    image.format = PNG_FORMAT_BGR;
    WorkImage out{static_cast<std::int32_t>(image.width), static_cast<std::int32_t>(image.height),
                  std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    // Even a mere libpng warning refuses the file.
    if (image.warning_or_error != 0 || !ImageDataIsOneZlibStream(file)) return std::nullopt;
    return out;
}

std::optional<WorkImage> ReadRawNetpbm(const std::vector<std::uint8_t>& file) {
    // The header's lines, taken one by one, so that no pixel byte is mistaken for white space.
    std::size_t at = 0;
    const auto line = [&]() -> std::optional<std::string> {
        std::string text;
        while (at < file.size() && file[at] != '\n') text += static_cast<char>(file[at++]);
        // Fails when no newline was found; otherwise the increment steps past it to the next line
        // or the first pixel byte.
        if (at++ == file.size()) return std::nullopt;
        return text;
    };
    const auto magicLine = line(), sizeLine = line();
    if (!magicLine || !sizeLine || magicLine->size() != 2 || (*magicLine)[0] != 'P')
        return std::nullopt;
    const char magic = (*magicLine)[1];
    // P4 has no maxval line. A missing line compares unequal to "255" too, so it is refused as
    // well.
    if (magic != '4' && line() != "255") return std::nullopt;
    int width = 0, height = 0;
    // Rebuilding the line from the numbers rejects spellings sscanf would let through: "07 5"
    // would come back as "7 5".
    if (std::sscanf(sizeLine->c_str(), "%d %d", &width, &height) != 2 ||
        *sizeLine != std::to_string(width) + " " + std::to_string(height) || width <= 0 ||
        height <= 0)
        return std::nullopt;
    const std::size_t w = static_cast<std::size_t>(width);
    // P4 rows are padded to whole bytes: width 10 takes 2. An unknown digit gets the P6 stride
    // here and is refused at the first pixel.
    const std::size_t stride = magic == '4' ? (w + 7) / 8 : magic == '5' ? w : 3 * w;
    if (file.size() != at + stride * static_cast<std::size_t>(height)) return std::nullopt;
    WorkImage out{width, height,
                  std::vector<std::uint8_t>(3 * w * static_cast<std::size_t>(height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &file[at + stride * static_cast<std::size_t>(y)];
            Bgr px;
            if (magic == '4') {
                // The leftmost pixel is the top bit, and a set bit means black.
                const std::uint8_t v = (p[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
                px = {v, v, v};
            } else if (magic == '5') {
                px = {p[x], p[x], p[x]};
            } else if (magic == '6') {
                px = {p[3 * x + 2], p[3 * x + 1], p[3 * x]};
            } else {
                return std::nullopt;
            }
            out.Set(x, y, px);
        }
    return out;
}

}  // namespace testing_support
