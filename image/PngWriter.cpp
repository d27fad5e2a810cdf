// The image data is deflated in strips of about 64 KiB, each strip on its own, and the strips are
// joined into one zlib stream (each but the last ends in a sync flush, which byte-aligns it).
// libpng writes the signature, the header and palette chunks; the strips are framed as IDAT
// chunks here, as they complete, so that a picture given in bands is written before its end
// without being held. One deflate stream through libpng takes longer than the method it follows;
// strips cut by the picture alone compress on every core and still give the same bytes on any
// thread count.
#include "image/PngWriter.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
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

Layout LayoutFor(std::int32_t width, const PictureColours& colours) {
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
    layout.lineBytes = (static_cast<std::size_t>(width) * bitsPerPixel + 7) / 8;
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
    PngRowsEncoder::Added outcome = PngRowsEncoder::Added::kDone;
};

// The zlib header: deflate, 32 KiB window, fastest level.
constexpr std::uint8_t kZlibHeader[2] = {0x78, 0x01};
constexpr std::size_t kAdlerBytes = 4;

// Whether pixels are colours of a form: the values each channel may take, and where the form's
// colours are not every combination of those, the colours themselves.
class FormCheck {
public:
    explicit FormCheck(const PictureColours& colours) {
        m_any = !colours.blackAndWhite && colours.palette.empty();
        if (m_any) return;
        m_colours =
            colours.blackAndWhite ? std::vector<std::uint32_t>{kBlack, kWhite} : colours.palette;
        std::size_t counts[3] = {};
        for (const std::uint32_t colour : m_colours)
            for (int c = 0; c < 3; ++c) {
                bool& allowed = m_allowed[c][(colour >> (8 * c)) & 0xFF];
                counts[c] += !allowed;
                allowed = true;
            }
        m_gray = std::all_of(m_colours.begin(), m_colours.end(),
                             [](std::uint32_t c) { return c == (c & 0xFF) * 0x010101u; });
        // A palette in its own order may list a colour twice.
        std::sort(m_colours.begin(), m_colours.end());
        m_colours.erase(std::unique(m_colours.begin(), m_colours.end()), m_colours.end());
        // Grays of the values, or every combination of them: the values tell it all.
        m_exact = m_gray || m_colours.size() == counts[0] * counts[1] * counts[2];
    }

    bool Holds(const std::uint8_t* p, std::int32_t width) const {
        if (m_any) return true;
        bool ok = true;
        for (std::int32_t x = 0; x < width; ++x, p += 3) {
            // Bitwise on purpose: no branch a pixel.
            ok &= static_cast<int>(m_allowed[0][p[0]]) & static_cast<int>(m_allowed[1][p[1]]) &
                  static_cast<int>(m_allowed[2][p[2]]);
            if (m_gray) ok &= p[0] == p[1] && p[1] == p[2];
        }
        if (!ok || m_exact) return ok;
        p -= 3 * static_cast<std::size_t>(width);
        for (std::int32_t x = 0; x < width; ++x, p += 3)
            if (!std::binary_search(m_colours.begin(), m_colours.end(), ColourAt(p))) return false;
        return true;
    }

private:
    bool m_any = true;
    bool m_gray = false;
    bool m_exact = true;
    std::array<std::array<bool, 256>, 3> m_allowed{};
    std::vector<std::uint32_t> m_colours;
};

// Filters (type None) and deflates the lines first..end − 1, which fill puts in place (false for
// a line outside the form), into strip. The first strip starts with the zlib header; the last
// one finishes the deflate stream and keeps room for the checksum.
template <typename Fill>
void CompressStrip(const Layout& layout, std::int64_t first, std::int64_t end, bool last,
                   const Fill& fill, Strip& strip) {
    const std::size_t filtered = 1 + layout.lineBytes;
    strip.rawSize = filtered * static_cast<std::size_t>(end - first);
    std::unique_ptr<std::uint8_t[]> raw(new (std::nothrow) std::uint8_t[strip.rawSize]);
    if (!raw) {
        strip.outcome = PngRowsEncoder::Added::kNoMemory;
        return;
    }
    for (std::int64_t y = first; y < end; ++y)
        if (!fill(y, raw.get() + filtered * static_cast<std::size_t>(y - first))) {
            strip.outcome = PngRowsEncoder::Added::kOutsideForm;
            return;
        }
    strip.adler = adler32_z(adler32(0, nullptr, 0), raw.get(), strip.rawSize);

    const std::size_t head = first == 0 ? sizeof kZlibHeader : 0;
    // A sync flush adds at most an empty stored block and the bits before it.
    const std::size_t room = compressBound(static_cast<uLong>(strip.rawSize)) + 64;
    strip.data.reset(new (std::nothrow) std::uint8_t[head + room + kAdlerBytes]);
    if (!strip.data) {
        strip.outcome = PngRowsEncoder::Added::kNoMemory;
        return;
    }
    std::copy(kZlibHeader, kZlibHeader + head, strip.data.get());
    const std::optional<std::size_t> size =
        Deflate(raw.get(), strip.rawSize, strip.data.get() + head, room, last);
    if (!size) strip.outcome = PngRowsEncoder::Added::kNoMemory;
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

// The signature and the chunks before the image data, through libpng; empty on success, else
// libpng's reason.
std::string WriteHeader(std::int32_t width, std::int32_t height, const Layout& layout,
                        const PictureColours& colours, std::vector<std::uint8_t>& out) {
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
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 layout.bitDepth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (layout.form == Form::kPalette) {
        int n = 0;
        for (const std::uint32_t colour : colours.palette)
            palette[n++] = {static_cast<png_byte>(colour >> 16), static_cast<png_byte>(colour >> 8),
                            static_cast<png_byte>(colour)};
        png_set_PLTE(png, info, palette, n);
    }
    png_write_info(png, info);
    png_destroy_write_struct(&png, &info);
    return {};
}

// A chunk as the format frames it: length, type, data, and the CRC of type and data.
constexpr std::uint8_t kIdat[4] = {'I', 'D', 'A', 'T'};
constexpr std::uint8_t kIend[4] = {'I', 'E', 'N', 'D'};
constexpr std::size_t kChunkFrame = 12;
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;  // the format allows 2^31 − 1

void PutBigEndian(std::uint32_t value, std::vector<std::uint8_t>& out) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// out has the room.
void AppendChunk(const std::uint8_t (&type)[4], const std::uint8_t* data, std::size_t size,
                 std::vector<std::uint8_t>& out) {
    PutBigEndian(static_cast<std::uint32_t>(size), out);
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    uLong crc = crc32_z(crc32(0, nullptr, 0), type, 4);
    if (size != 0) crc = crc32_z(crc, data, size);  // a null data would start the CRC again
    PutBigEndian(static_cast<std::uint32_t>(crc), out);
}

std::size_t ChunksOf(std::size_t size) {
    return std::max<std::size_t>(1, (size + kMaxChunk - 1) / kMaxChunk);
}

}  // namespace

class PngRowsEncoder::State {
public:
    State(std::int32_t width, std::int32_t height, const PictureColours& colours,
          parallel::ThreadPool* pool, bool checked)
        : m_width(width),
          m_height(height),
          m_layout(LayoutFor(width, colours)),
          m_index(colours.palette),
          m_pool(pool),
          m_checked(checked),
          m_check(colours) {
        if (width <= 0 || height <= 0) {
            m_refusal = "a PNG file cannot hold a picture without pixels (" +
                        std::to_string(width) + " x " + std::to_string(height) + ")";
            return;
        }
        m_stripRows = std::max<std::int64_t>(
            1, static_cast<std::int64_t>(kStripBytes / (1 + m_layout.lineBytes)));
        m_stripCount = (height + m_stripRows - 1) / m_stripRows;
        try {
            if (std::string error = WriteHeader(width, height, m_layout, colours, m_header);
                !error.empty())
                m_refusal = "PNG: " + error;
        } catch (...) {
            m_refusal = "out of memory";
        }
    }

    Added Add(const StoredRows& band, std::vector<std::uint8_t>& out) {
        if (m_outcome != Added::kDone || !m_refusal.empty()) return Failed(Added::kNoMemory);
        const std::int64_t top = m_nextRow;
        if (top == m_height) return Added::kDone;
        const std::int64_t end = std::min<std::int64_t>(m_height, top + band.height);
        const std::int64_t whole = end == m_height ? m_stripCount : end / m_stripRows;
        const std::int64_t carried = top - m_stripsDone * m_stripRows;  // lines of the carry
        const std::size_t filtered = 1 + m_layout.lineBytes;
        // Line y of the picture, from the carry or from band.
        const auto fill = [&](std::int64_t y, std::uint8_t* line) {
            if (y < top) {
                const std::size_t at = filtered * static_cast<std::size_t>(y - (top - carried));
                std::memcpy(line, m_carry.get() + at, filtered);
                return true;
            }
            const std::uint8_t* p = band.Line(y - top);
            if (m_checked && !m_check.Holds(p, m_width)) return false;
            line[0] = 0;
            PackLine(p, m_width, m_layout, m_index, line + 1);
            return true;
        };

        std::vector<Strip> strips;
        try {
            strips.resize(static_cast<std::size_t>(whole - m_stripsDone));
        } catch (...) {
            return Failed(Added::kNoMemory);
        }
        RunStrips(static_cast<int>(strips.size()), m_pool, [&](int i) {
            const std::int64_t s = m_stripsDone + i;
            const std::int64_t first = s * m_stripRows;
            CompressStrip(m_layout, first, std::min<std::int64_t>(m_height, first + m_stripRows),
                          s == m_stripCount - 1, fill, strips[static_cast<std::size_t>(i)]);
        });
        for (const Strip& strip : strips)
            if (strip.outcome != Added::kDone) return Failed(strip.outcome);

        // The rows after the last whole strip wait for the next band.
        const std::int64_t rest = whole * m_stripRows;
        if (rest < end) {
            if (!m_carry) {
                m_carry.reset(new (std::nothrow)
                                  std::uint8_t[filtered * static_cast<std::size_t>(m_stripRows)]);
                if (!m_carry) return Failed(Added::kNoMemory);
            }
            const std::int64_t from = std::max(rest, top);
            for (std::int64_t y = from; y < end; ++y)
                if (!fill(y, m_carry.get() + filtered * static_cast<std::size_t>(y - rest)))
                    return Failed(Added::kOutsideForm);
        }

        const bool finished = end == m_height;
        std::size_t total = finished ? kChunkFrame : 0;
        for (const Strip& strip : strips)
            total += strip.size + kAdlerBytes + kChunkFrame * ChunksOf(strip.size + kAdlerBytes);
        try {
            out.reserve(out.size() + total);
        } catch (...) {
            return Failed(Added::kNoMemory);
        }
        for (std::size_t i = 0; i < strips.size(); ++i) {
            Strip& strip = strips[i];
            m_adler =
                m_stripsDone + static_cast<std::int64_t>(i) == 0
                    ? strip.adler
                    : adler32_combine(m_adler, strip.adler, static_cast<z_off_t>(strip.rawSize));
            // The checksum of all strips' data ends the last one.
            if (m_stripsDone + static_cast<std::int64_t>(i) == m_stripCount - 1)
                for (std::size_t k = 0; k < kAdlerBytes; ++k)
                    strip.data[strip.size++] = static_cast<std::uint8_t>(m_adler >> (24 - 8 * k));
            for (std::size_t at = 0; at < strip.size; at += kMaxChunk)
                AppendChunk(kIdat, strip.data.get() + at, std::min(kMaxChunk, strip.size - at),
                            out);
        }
        if (finished) AppendChunk(kIend, nullptr, 0, out);
        m_stripsDone = whole;
        m_nextRow = end;
        return Added::kDone;
    }

    std::string m_refusal;
    std::vector<std::uint8_t> m_header;

private:
    Added Failed(Added outcome) {
        if (m_outcome == Added::kDone) m_outcome = outcome;
        return m_outcome;
    }

    std::int32_t m_width, m_height;
    Layout m_layout;
    PaletteIndex m_index;
    parallel::ThreadPool* m_pool;
    bool m_checked;
    FormCheck m_check;
    std::int64_t m_stripRows = 1, m_stripCount = 0;
    std::int64_t m_nextRow = 0, m_stripsDone = 0;
    uLong m_adler = 0;
    // The filtered lines of the strip that the last band began and did not end.
    std::unique_ptr<std::uint8_t[]> m_carry;
    Added m_outcome = Added::kDone;
};

PngRowsEncoder::PngRowsEncoder(std::int32_t width, std::int32_t height,
                               const PictureColours& colours, parallel::ThreadPool* pool,
                               bool checked)
    : m_state(std::make_unique<State>(width, height, colours, pool, checked)) {}

PngRowsEncoder::~PngRowsEncoder() = default;

const std::string& PngRowsEncoder::Refusal() const {
    return m_state->m_refusal;
}

const std::vector<std::uint8_t>& PngRowsEncoder::Header() const {
    return m_state->m_header;
}

PngRowsEncoder::Added PngRowsEncoder::Add(const StoredRows& band, std::vector<std::uint8_t>& out) {
    return m_state->Add(band, out);
}

EncodedFile EncodePng(const StoredRows& rows, const PictureColours& colours,
                      parallel::ThreadPool* pool) {
    PngRowsEncoder encoder(rows.width, rows.height, colours, pool, false);
    if (!encoder.Refusal().empty()) return Refuse(encoder.Refusal());
    EncodedFile file;
    try {
        file.bytes = encoder.Header();
    } catch (...) {
        return Refuse("out of memory");
    }
    switch (encoder.Add(rows, file.bytes)) {
        case PngRowsEncoder::Added::kDone:
            return file;
        case PngRowsEncoder::Added::kOutsideForm:  // not without a check
        case PngRowsEncoder::Added::kNoMemory:
            break;
    }
    return Refuse("out of memory while compressing");
}

}  // namespace image
