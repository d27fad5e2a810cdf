// The image data is deflated in strips of about 64 KiB, each strip on its own, and the strips are
// joined into one zlib stream (each but the last ends in a sync flush, which byte-aligns it).
// libpng writes the signature, the header and palette chunks and frames the strips as IDAT
// chunks. One deflate stream through libpng takes longer than the method it follows; strips cut
// by the picture alone compress on every core and still give the same bytes on any thread count.
#include "image/PngWriter.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "image/ParallelStrips.h"
#include "image/PixelPacking.h"

namespace image {
namespace {

// zlib's fastest level: harder searching gains a few per cent on dithered pictures at several
// times the cost, and the threshold patterns, which repeat, still find their matches. PNG's row
// filters only add noise to a dither, so every row is stored unfiltered. Figures in the README.
constexpr int kZlibLevel = 1;
constexpr int kZlibStrategy = Z_DEFAULT_STRATEGY;
constexpr std::size_t kStripBytes = 64 * 1024;

enum class Form { kBlackWhite, kPalette, kRgb };

struct Layout {
    Form form = Form::kRgb;
    int bitDepth = 8;
    std::size_t lineBytes = 0;  // without the filter byte
};

Layout LayoutFor(const StoredRows& rows, const PictureColours& colours) {
    Layout layout;
    if (colours.blackAndWhite) {
        layout.form = Form::kBlackWhite;
        layout.bitDepth = 1;
    } else if (!colours.palette.empty()) {
        layout.form = Form::kPalette;
        const std::size_t count = colours.palette.size();
        layout.bitDepth = count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8;
    }
    const std::size_t bitsPerPixel = layout.form == Form::kRgb ? 24 : layout.bitDepth;
    layout.lineBytes = (static_cast<std::size_t>(rows.width) * bitsPerPixel + 7) / 8;
    return layout;
}

// One line in PNG order into out (lineBytes long).
void PackLine(const std::uint8_t* p, std::int32_t width, const Layout& layout,
              const PaletteIndex& index, std::uint8_t* out) {
    switch (layout.form) {
        case Form::kBlackWhite:
            PackBlackWhite(p, width, false, out);
            return;
        case Form::kPalette:
            index.Visit([&](auto lookup) {
                switch (layout.bitDepth) {
                    case 1:
                        return PackIndices<1>(p, width, lookup, out);
                    case 2:
                        return PackIndices<2>(p, width, lookup, out);
                    case 4:
                        return PackIndices<4>(p, width, lookup, out);
                    default:
                        return PackIndices<8>(p, width, lookup, out);
                }
            });
            return;
        case Form::kRgb:
            for (std::int32_t x = 0; x < width; ++x, p += 3, out += 3) {
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
            }
            return;
    }
}

// Deflates all of in into out as a raw stream, finished or ended in a sync flush; the size
// written, or empty when zlib fails or out is too small. zlib counts in 32 bits, so the sizes
// go in in pieces.
std::optional<std::size_t> Deflate(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out,
                                   std::size_t outSize, bool finish) {
    z_stream z{};
    if (deflateInit2(&z, kZlibLevel, Z_DEFLATED, -15, 8, kZlibStrategy) != Z_OK)
        return std::nullopt;
    constexpr std::size_t kPiece = std::size_t{1} << 30;
    z.next_in = const_cast<std::uint8_t*>(in);
    z.next_out = out;
    std::size_t inLeft = inSize, outLeft = outSize;
    bool ok = false;
    for (;;) {
        const uInt inPiece = static_cast<uInt>(std::min(inLeft, kPiece));
        const uInt outPiece = static_cast<uInt>(std::min(outLeft, kPiece));
        z.avail_in = inPiece;
        z.avail_out = outPiece;
        const bool allIn = inPiece == inLeft;
        const int status = deflate(&z, !allIn ? Z_NO_FLUSH : finish ? Z_FINISH : Z_SYNC_FLUSH);
        inLeft -= inPiece - z.avail_in;
        outLeft -= outPiece - z.avail_out;
        if (status == Z_STREAM_END) {
            ok = finish;
            break;
        }
        if (status != Z_OK || outLeft == 0) break;
        // Done with a sync flush once everything is in and zlib left room unused.
        if (!finish && inLeft == 0 && z.avail_out != 0) {
            ok = true;
            break;
        }
    }
    deflateEnd(&z);
    if (!ok) return std::nullopt;
    return outSize - outLeft;
}

struct Strip {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
    uLong adler = 0;
    std::size_t rawSize = 0;
    bool failed = false;
};

// The zlib header: deflate, 32 KiB window, fastest level.
constexpr std::uint8_t kZlibHeader[2] = {0x78, 0x01};
constexpr std::size_t kAdlerBytes = 4;

// Filters (type None) and deflates rows first..end − 1 into strip. The first strip starts with
// the zlib header; the last one finishes the deflate stream and keeps room for the checksum.
void CompressStrip(const StoredRows& rows, const Layout& layout, const PaletteIndex& index,
                   std::int64_t first, std::int64_t end, bool last, Strip& strip) {
    const std::size_t filtered = 1 + layout.lineBytes;
    strip.rawSize = filtered * static_cast<std::size_t>(end - first);
    std::unique_ptr<std::uint8_t[]> raw(new (std::nothrow) std::uint8_t[strip.rawSize]);
    if (!raw) {
        strip.failed = true;
        return;
    }
    for (std::int64_t y = first; y < end; ++y) {
        std::uint8_t* line = raw.get() + filtered * static_cast<std::size_t>(y - first);
        line[0] = 0;
        PackLine(rows.Line(y), rows.width, layout, index, line + 1);
    }
    strip.adler = adler32_z(adler32(0, nullptr, 0), raw.get(), strip.rawSize);

    const std::size_t head = first == 0 ? sizeof kZlibHeader : 0;
    // A sync flush adds at most an empty stored block and the bits before it.
    const std::size_t room = compressBound(static_cast<uLong>(strip.rawSize)) + 64;
    strip.data.reset(new (std::nothrow) std::uint8_t[head + room + kAdlerBytes]);
    if (!strip.data) {
        strip.failed = true;
        return;
    }
    std::copy(kZlibHeader, kZlibHeader + head, strip.data.get());
    const std::optional<std::size_t> size =
        Deflate(raw.get(), strip.rawSize, strip.data.get() + head, room, last);
    strip.failed = !size;
    strip.size = head + size.value_or(0);
}

// libpng may format its message on the stack it is about to leave, so it is copied.
struct PngErrors {
    char message[256] = {};
};

void OnPngError(png_structp png, png_const_charp message) {
    char* to = static_cast<PngErrors*>(png_get_error_ptr(png))->message;
    std::strncpy(to, message, sizeof PngErrors::message - 1);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void WriteToVector(png_structp png, png_bytep data, std::size_t size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        out->insert(out->end(), data, data + size);
    } catch (...) {
        failed = true;
    }
    if (failed) png_error(png, "out of memory");
}

void FlushNothing(png_structp) {}

// The chunks around the image data, through libpng; empty on success, else libpng's reason.
std::string WriteChunks(const StoredRows& rows, const Layout& layout, const PictureColours& colours,
                        const std::vector<Strip>& strips, std::vector<std::uint8_t>& out) {
    PngErrors errors;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, OnPngError, OnPngWarning);
    if (!png) return "out of memory";
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return "out of memory";
    }
    png_color palette[ColourTable::kMaxColours];
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return errors.message[0] != 0 ? errors.message : "libpng failed";
    }
    png_set_write_fn(png, &out, WriteToVector, FlushNothing);
    // libpng's default limit of a million pixels guards readers; any width PNG holds is ours.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    const int colourType = layout.form == Form::kBlackWhite ? PNG_COLOR_TYPE_GRAY
                           : layout.form == Form::kPalette  ? PNG_COLOR_TYPE_PALETTE
                                                            : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width),
                 static_cast<png_uint_32>(rows.height), layout.bitDepth, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.form == Form::kPalette) {
        int n = 0;
        for (const std::uint32_t colour : colours.palette)
            palette[n++] = {static_cast<png_byte>(colour >> 16), static_cast<png_byte>(colour >> 8),
                            static_cast<png_byte>(colour)};
        png_set_PLTE(png, info, palette, n);
    }
    png_write_info(png, info);
    constexpr std::size_t kMaxChunk = std::size_t{1} << 30;  // the format allows 2^31 − 1
    for (const Strip& strip : strips)
        for (std::size_t at = 0; at < strip.size; at += kMaxChunk)
            png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), strip.data.get() + at,
                            std::min(kMaxChunk, strip.size - at));
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    png_destroy_write_struct(&png, &info);
    return {};
}

}  // namespace

EncodedFile EncodePng(const StoredRows& rows, const PictureColours& colours,
                      parallel::ThreadPool* pool) {
    if (rows.width <= 0 || rows.height <= 0)
        return Refuse("a PNG file cannot hold a picture without pixels (" +
                      std::to_string(rows.width) + " x " + std::to_string(rows.height) + ")");
    const Layout layout = LayoutFor(rows, colours);
    const PaletteIndex index(colours.palette);

    const std::int64_t stripRows =
        std::max<std::int64_t>(1, static_cast<std::int64_t>(kStripBytes / (1 + layout.lineBytes)));
    const std::int64_t count = (rows.height + stripRows - 1) / stripRows;
    std::vector<Strip> strips;
    try {
        strips.resize(static_cast<std::size_t>(count));
    } catch (...) {
        return Refuse("out of memory");
    }
    RunStrips(static_cast<int>(count), pool, [&](int s) {
        const std::int64_t first = s * stripRows;
        const std::int64_t end = std::min<std::int64_t>(rows.height, first + stripRows);
        CompressStrip(rows, layout, index, first, end, s == count - 1,
                      strips[static_cast<std::size_t>(s)]);
    });
    if (std::any_of(strips.begin(), strips.end(), [](const Strip& s) { return s.failed; }))
        return Refuse("out of memory while compressing");

    // The checksum of all strips' data ends the last one.
    uLong adler = strips[0].adler;
    for (std::size_t s = 1; s < strips.size(); ++s)
        adler = adler32_combine(adler, strips[s].adler, static_cast<z_off_t>(strips[s].rawSize));
    Strip& lastStrip = strips.back();
    for (std::size_t i = 0; i < kAdlerBytes; ++i)
        lastStrip.data[lastStrip.size++] = static_cast<std::uint8_t>(adler >> (24 - 8 * i));

    EncodedFile file;
    std::size_t total = 64 + 12 * strips.size() + 3 * ColourTable::kMaxColours;
    for (const Strip& s : strips) total += s.size;
    try {
        file.bytes.reserve(total);
    } catch (...) {
        return Refuse("out of memory");
    }
    if (std::string error = WriteChunks(rows, layout, colours, strips, file.bytes); !error.empty())
        return Refuse("PNG: " + error);
    return file;
}

}  // namespace image
