// libpng reports errors by longjmp. Every object with a destructor lives in PngSession, made
// before setjmp and destroyed after it, so a jump never skips a destructor; callbacks record the
// reason in the session before handing control to libpng's error path.
#include "image/PngReader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

#include "image/ExifOrientation.h"

namespace image {
namespace {

// Deflate codes at best 258 bytes in two bits: no PNG holds more than 1032 bytes of rows per
// byte of file.
constexpr std::uint64_t kDeflateMaxRatio = 1032;

struct PngSession {
    explicit PngSession(platform::File& f) : file(f), start(f.GetPosition()) {}
    ~PngSession() { png_destroy_read_struct(&png, &info, nullptr); }
    PngSession(const PngSession&) = delete;
    PngSession& operator=(const PngSession&) = delete;

    platform::File& file;
    const std::uint64_t start;
    png_structp png = nullptr;
    png_infop info = nullptr;
    LoadError error;
    DecodedPicture picture;
    int orientation = kStoredOrientation;  // an eXIf chunk's, when one comes before IDAT
    // One row with alpha; for ReadPng an interlaced picture with alpha, whole, until laid over
    // white, and for PngRows an interlaced picture's odd line.
    platform::LargeBlock withAlpha;
};

PngSession& SessionOf(png_structp png, bool io) {
    return *static_cast<PngSession*>(io ? png_get_io_ptr(png) : png_get_error_ptr(png));
}

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    PngSession& s = SessionOf(png, false);
    if (s.error.kind == LoadFailure::kNone)
        s.error = {LoadFailure::kCorrupt, std::string("PNG: ") + message};
    png_longjmp(png, 1);
}

// Every ancillary chunk but tRNS and eXIf (for its orientation), each name followed by a NUL, as
// libpng takes them.
constexpr png_byte kUnusedChunks[] =
    "bKGD\0cHRM\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
    "sBIT\0sCAL\0sPLT\0sRGB\0sTER\0tEXt\0tIME\0zTXt";

void OnWarning(png_structp, png_const_charp) {
    // Warnings are about ancillary chunks that libpng skips; the pixels are unaffected.
}

void OnRead(png_structp png, png_bytep out, std::size_t count) {
    PngSession& s = SessionOf(png, true);
    const platform::ReadResult got = s.file.Read(out, count);
    if (got.error != 0)
        s.error = {LoadFailure::kInputOutput, "read error: " + platform::DescribeError(got.error)};
    else if (got.count < count)
        s.error = {LoadFailure::kTruncated, "PNG: the file ends early"};
    else
        return;
    png_error(png, "read failed");
}

void LayOverWhite(const std::uint8_t* bgra, std::uint8_t* bgr, std::uint32_t width) {
    for (std::uint32_t x = 0; x < width; ++x, bgra += 4, bgr += 3) {
        bgr[0] = OverWhite(bgra[0], bgra[3]);
        bgr[1] = OverWhite(bgra[1], bgra[3]);
        bgr[2] = OverWhite(bgra[2], bgra[3]);
    }
}

// What the conversions make of the rows.
struct Layout {
    png_uint_32 width = 0, height = 0;
    int passes = 1;
    bool alpha = false;
};

// Whether the file's bytes can hold the rows IHDR claims; s.error set when not. No library call:
// nothing can jump past the locals here.
bool FileCanHold(PngSession& s, png_uint_32 width, png_uint_32 height, std::uint64_t bitsPerPixel) {
    const FileBytes fileBytes = FileBytesFrom(s.file, s.start);
    if (fileBytes.error) {
        s.error = *fileBytes.error;
        return false;
    }
    if (auto bomb = CheckFileCanHold("PNG: IHDR", width, height, fileBytes.bytes,
                                     (kDeflateMaxRatio * 8 + bitsPerPixel - 1) / bitsPerPixel)) {
        s.error = *bomb;
        return false;
    }
    return true;
}

// The header, the size checks and the conversions, as every reader of a PNG has them. Only under
// setjmp; false with s.error set when the picture is refused.
bool Prepare(PngSession& s, Layout& layout) {
    // Our own size rule applies, not libpng's default cap of a million pixels a side.
    png_set_user_limits(s.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // libpng allocates a chunk it keeps (text, a colour profile) at the length its header
    // claims, and only warns when that length is absurd; the pixels need none of them.
    png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, kUnusedChunks,
                                static_cast<int>(sizeof kUnusedChunks / 5));
    png_set_read_fn(s.png, &s, OnRead);
    png_read_info(s.png, s.info);
    png_uint_32 exifBytes = 0;
    png_bytep exif = nullptr;
    if (png_get_eXIf_1(s.png, s.info, &exifBytes, &exif) != 0 && exif != nullptr)
        s.orientation = TiffOrientation({exif, exifBytes});

    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(s.png, s.info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (auto tooLarge = CheckPictureSize("PNG: IHDR", width, height)) {
        s.error = *tooLarge;
        return false;
    }
    if (!FileCanHold(s, width, height,
                     static_cast<std::uint64_t>(depth) * png_get_channels(s.png, s.info)))
        return false;

    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s.png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(s.png);
    if (png_get_valid(s.png, s.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(s.png);
    if (depth == 16) png_set_scale_16(s.png);
    if ((colour & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(s.png);
    png_set_bgr(s.png);
    layout.passes = png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    layout.alpha = png_get_channels(s.png, s.info) == 4;
    layout.width = width;
    layout.height = height;
    return true;
}

// The next row of a picture read in one pass, into width × 3 bytes; one row with alpha passes
// through scratch (width × 4 bytes). Only under setjmp.
void ReadRow(PngSession& s, const Layout& layout, std::uint8_t* bgr, std::uint8_t* scratch) {
    if (!layout.alpha) {
        png_read_row(s.png, bgr, nullptr);
        return;
    }
    png_read_row(s.png, scratch, nullptr);
    LayOverWhite(scratch, bgr, layout.width);
}

bool Decode(PngSession& s) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    Layout layout;
    if (!Prepare(s, layout)) return false;
    const png_uint_32 width = layout.width, height = layout.height;
    const int passes = layout.passes;
    const bool alpha = layout.alpha;

    s.picture = DecodedPicture::Allocate(static_cast<std::int32_t>(width),
                                         static_cast<std::int32_t>(height));
    if (s.picture.Failed()) {
        s.error = s.picture.Error();
        return false;
    }
    const std::size_t alphaRowBytes = std::size_t{4} * width;
    // Without interlace one row with alpha suffices; with it, every pass adds to every row.
    s.withAlpha =
        platform::AllocateLargeBlock(alpha ? alphaRowBytes * (passes > 1 ? height : 1) : 0);
    if (!s.withAlpha) {
        s.error = {LoadFailure::kOutOfMemory, "out of memory for the PNG's alpha"};
        return false;
    }
    if (passes == 1) {
        for (png_uint_32 y = 0; y < height; ++y)
            ReadRow(s, layout, s.picture.TopDownRow(y), s.withAlpha.get());
        return true;
    }
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(s.png,
                         alpha ? s.withAlpha.get() + alphaRowBytes * y : s.picture.TopDownRow(y),
                         nullptr);
    if (alpha)
        for (png_uint_32 y = 0; y < height; ++y)
            LayOverWhite(s.withAlpha.get() + alphaRowBytes * y, s.picture.TopDownRow(y), width);
    return true;
}

}  // namespace

DecodedPicture ReadPng(platform::File& file) {
    PngSession s(file);
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, OnError, OnWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    if (!s.png || !s.info) return DecodedPicture(LoadFailure::kOutOfMemory, "out of memory");
    if (!Decode(s)) return DecodedPicture(std::move(s.error));
    s.picture.m_orientation = s.orientation;
    return std::move(s.picture);
}

// Adam7 puts every odd line in the last pass alone, whole and in order, and the even lines in
// the passes before it: once those are read, the even lines are complete, and each odd line is
// complete as the last pass reaches it. So an interlaced picture is held as its even lines only;
// libpng is called as ReadPng calls it, pass by pass and row by row, but every odd line has the
// same scratch row, which only the last pass writes.
class PngRows::Session : public PngSession {
public:
    using PngSession::PngSession;
    Layout layout;
    std::uint8_t* target = nullptr;  // where the row being read goes
    // An interlaced picture's even lines, as libpng gives them (with alpha if it has alpha), and
    // the next line to give.
    platform::LargeBlock evenLines;
    png_uint_32 next = 0;
    std::size_t released = 0;  // the even lines' bytes handed back, once given

    std::size_t LineBytes() const { return std::size_t{layout.alpha ? 4u : 3u} * layout.width; }
    std::uint8_t* Line(png_uint_32 y) {
        return y % 2 == 0 ? evenLines.get() + LineBytes() * (y / 2) : withAlpha.get();
    }

    // The next line of an interlaced picture into target; the first read takes every pass but
    // the last. Only under setjmp.
    void ReadInterlacedRow() {
        if (next == 0)
            for (int pass = 0; pass + 1 < layout.passes; ++pass)
                for (png_uint_32 y = 0; y < layout.height; ++y) png_read_row(png, Line(y), nullptr);
        const png_uint_32 y = next++;
        png_read_row(png, Line(y), nullptr);  // fills an odd line, and leaves an even one be
        if (layout.alpha)
            LayOverWhite(Line(y), target, layout.width);
        else
            std::memcpy(target, Line(y), LineBytes());
        // The lines given go back as they pass, to make room for what the reader's caller holds.
        released = platform::ReleaseHugePages(evenLines, released, LineBytes() * (y / 2 + 1));
    }
};

PngRows::PngRows(platform::File& file) : m_session(new (std::nothrow) Session(file)) {
    Session* s = m_session.get();
    if (s) s->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, s, OnError, OnWarning);
    if (s && s->png) s->info = png_create_info_struct(s->png);
    if (!s || !s->info) {
        Refuse({LoadFailure::kOutOfMemory, "out of memory"});
        return;
    }
    if (!Begin()) {
        Refuse(s->error);
        return;
    }
    const bool interlaced = s->layout.passes > 1;
    // One row with alpha, or an interlaced picture's odd line.
    s->withAlpha = platform::AllocateLargeBlock(s->layout.alpha || interlaced ? s->LineBytes() : 1);
    if (interlaced)
        s->evenLines = platform::AllocateLargeBlock(s->LineBytes() * ((s->layout.height + 1) / 2));
    if (!s->withAlpha || (interlaced && !s->evenLines)) {
        Refuse({LoadFailure::kOutOfMemory, "out of memory for the PNG's rows"});
        return;
    }
    Admit();
}

PngRows::~PngRows() = default;

bool PngRows::Begin() {
    Session& s = *m_session;
    if (setjmp(png_jmpbuf(s.png))) return false;
    return Prepare(s, s.layout);
}

std::int32_t PngRows::Width() const {
    return static_cast<std::int32_t>(m_session->layout.width);
}

std::int32_t PngRows::Height() const {
    return static_cast<std::int32_t>(m_session->layout.height);
}

int PngRows::Orientation() const {
    return m_session->orientation;
}

bool PngRows::NextRow(std::uint8_t* bgr, LoadError& error) {
    m_session->target = bgr;
    if (ReadTarget()) return true;
    error = m_session->error;
    return false;
}

bool PngRows::ReadTarget() {
    Session& s = *m_session;
    if (setjmp(png_jmpbuf(s.png))) return false;
    if (s.layout.passes > 1)
        s.ReadInterlacedRow();
    else
        ReadRow(s, s.layout, s.target, s.withAlpha.get());
    return true;
}

}  // namespace image
