// The samples are packed by hand (big-endian, most significant bits first) and handed to libpng.
#include "tests/support/PngBuilder.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <stdexcept>

namespace testing_support {
namespace {

int Channels(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB:
            return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return 4;
        // Gray and palette pictures both have one sample per pixel.
        default:
            return 1;
    }
}

std::vector<std::uint8_t> PackRow(const PngLayout& l, std::uint32_t y) {
    const std::size_t perRow = std::size_t{l.width} * Channels(l.colourType);
    // Rounded up to whole bytes: five gray pixels of 2 bits take 10 bits, so 2 bytes. The row
    // starts zeroed, which the OR below relies on.
    std::vector<std::uint8_t> row((perRow * l.bitDepth + 7) / 8);
    for (std::size_t i = 0; i < perRow; ++i) {
        // Samples lie in raster order with a pixel's channels side by side; at() throws if the
        // layout supplies too few.
        const std::uint16_t v = l.samples.at(y * perRow + i);
        if (l.bitDepth == 16) {
            row[2 * i] = static_cast<std::uint8_t>(v >> 8);
            row[2 * i + 1] = static_cast<std::uint8_t>(v);
        } else {
            const std::size_t bit = i * l.bitDepth;
            // At 2 bits, sample 1 starts at bit 2 and shifts left by 4, and sample 3 starts at bit
            // 6 and shifts by 0. A value too large for the bit depth would spill into the sample
            // before it.
            row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - l.bitDepth - bit % 8));
        }
    }
    return row;
}

void Append(png_structp png, png_bytep data, std::size_t size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// Given explicitly because libpng would otherwise use its default flush, which treats the I/O
// pointer as a FILE, and here it is a vector.
void Flush(png_structp) {}

}  // namespace

std::vector<std::uint8_t> BuildPng(const PngLayout& l) {
    std::vector<std::uint8_t> out;
    std::vector<std::vector<std::uint8_t>> rows;
    // Packing comes before any libpng object exists, so an exception from a short sample list
    // leaves nothing to destroy.
    for (std::uint32_t y = 0; y < l.height; ++y) rows.push_back(PackRow(l, y));
    std::vector<png_bytep> pointers;
    for (auto& r : rows) pointers.push_back(r.data());

    std::vector<png_color> palette;
    // Three bytes make one entry, and an incomplete triple at the end is ignored.
    for (std::size_t i = 0; i + 2 < l.palette.size(); i += 3)
        palette.push_back({l.palette[i], l.palette[i + 1], l.palette[i + 2]});
    png_color_16 colour{};
    if (l.transparent.size() == 1) colour.gray = l.transparent[0];
    if (l.transparent.size() == 3) {
        colour.red = l.transparent[0];
        colour.green = l.transparent[1];
        colour.blue = l.transparent[2];
    }

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here with a nonzero result, so this must be set before
    // the calls below that can fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng could not write the test picture");
    }
    png_set_write_fn(png, &out, Append, Flush);
    png_set_IHDR(png, info, l.width, l.height, l.bitDepth, l.colourType,
                 l.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // Palette alpha and a single transparent colour share the tRNS chunk, which must be set before
    // png_write_info writes the header chunks.
    if (!l.paletteAlpha.empty() || !l.transparent.empty())
        png_set_tRNS(png, info, l.paletteAlpha.empty() ? nullptr : l.paletteAlpha.data(),
                     static_cast<int>(l.paletteAlpha.size()),
                     l.transparent.empty() ? nullptr : &colour);
    png_write_info(png, info);
    // Rows are passed whole even when interlaced, since png_write_image makes the Adam7 passes
    // itself.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::uint8_t> PatchPngSize(std::vector<std::uint8_t> png, std::uint32_t width,
                                       std::uint32_t height) {
    // Signature (8), IHDR length (4), "IHDR" (4), then width and height, big-endian.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
    }
    // The checksum covers the type and the 13 data bytes, 17 in all from offset 12, and sits at
    // 29. Left stale, it would make readers reject the header before looking at the new size.
    const uLong crc = crc32(0, png.data() + 12, 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    return png;
}

}  // namespace testing_support

namespace testing_support {

std::vector<std::uint8_t> InsertPngChunk(const std::vector<std::uint8_t>& png, const char* type,
                                         const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> chunk;
    const auto put32 = [&chunk](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    // The length counts the data alone, while the checksum below also covers the type: 5 data
    // bytes make a 17-byte chunk with 9 bytes checked.
    put32(static_cast<std::uint32_t>(data.size()));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    put32(static_cast<std::uint32_t>(
        crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4))));
    std::vector<std::uint8_t> out = png;
    constexpr std::ptrdiff_t kAfterIhdr = 33;  // the signature and IHDR
    // Here the chunk precedes the palette and image data. With repeated calls, the chunk inserted
    // last comes first in the file.
    out.insert(out.begin() + kAfterIhdr, chunk.begin(), chunk.end());
    return out;
}

}  // namespace testing_support
