// FreeType behind CaptionFont: every call's error is checked and turned into words.
#include "sheet/CaptionFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "text/Utf8.h"

namespace sheet {
namespace {

// FreeType's own table of error messages, built the way its fterrors.h describes; Debian's
// build leaves FT_Error_String without them.
struct ErrorText {
    // The numeric value, compared with the FT_Error that a call returned.
    int code;
    const char* text;
};
#undef FTERRORS_H_
// Keeps the value and the message of each FreeType error and drops its symbolic name.
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
// The last row, with a null text, ends the list. The closing brace and the semicolon complete the
// array definition that the include continues.
#define FT_ERROR_END_LIST \
    { 0, nullptr }        \
    }                     \
    ;
// The initialiser comes from the header included next. Its include guard is undefined above
// because freetype.h has already pulled it in; with the guard in place the include would expand to
// nothing.
constexpr ErrorText kErrorTexts[] =
#include FT_ERRORS_H

    std::string Describe(FT_Error error) {
    // The null test skips the end row, since a std::string must not be made from a null pointer.
    for (const ErrorText& e : kErrorTexts)
        if (e.text != nullptr && e.code == error) return e.text;
    return "FreeType error " + std::to_string(error);
}

// Pads to four hex digits, so 0x41 becomes U+0041. Eight digits, the prefix and the terminator
// take 11 bytes, which fit the 16.
std::string CodePointName(char32_t code) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
    return name;
}

}  // namespace

std::unique_ptr<CaptionFont> CaptionFont::Open(const std::string& path, std::int32_t pixelSize,
                                               std::string& error) {
    // With an error code the test does not throw; a path that cannot be examined is reported as
    // missing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path + ": no such font file (Debian's fonts-dejavu-core installs it)";
        return nullptr;
    }
    if (pixelSize < 1 || pixelSize > 1000) {
        error = "a font size of " + std::to_string(pixelSize) + " pixels is out of range 1 to 1000";
        return nullptr;
    }
    // From here on the unique_ptr owns the half-opened font, so every early return releases what
    // was acquired so far through the destructor.
    std::unique_ptr<CaptionFont> font(new CaptionFont());
    font->m_path = path;
    if (const FT_Error e = FT_Init_FreeType(&font->m_library)) {
        // The destructor tests this handle, so it must be null when there is no library to shut
        // down. The face below is treated the same way.
        font->m_library = nullptr;
        error = "cannot start FreeType: " + Describe(e);
        return nullptr;
    }
    if (const FT_Error e = FT_New_Face(font->m_library, path.c_str(), 0, &font->m_face)) {
        font->m_face = nullptr;
        error = path + ": cannot read the font: " + Describe(e);
        return nullptr;
    }
    if (const FT_Error e = FT_Set_Pixel_Sizes(font->m_face, 0, static_cast<FT_UInt>(pixelSize))) {
        error = path + ": cannot set a size of " + std::to_string(pixelSize) +
                " pixels: " + Describe(e);
        return nullptr;
    }
    // FreeType gives these in 1/64 pixel. Adding 63 before the shift rounds up, so lines do not
    // overlap: 12.5 pixels are 800, and (800 + 63) >> 6 is 13.
    const FT_Size_Metrics& metrics = font->m_face->size->metrics;
    font->m_ascent = static_cast<std::int32_t>((metrics.ascender + 63) >> 6);
    font->m_lineHeight = static_cast<std::int32_t>((metrics.height + 63) >> 6);
    return font;
}

// The face goes first, because shutting down the library destroys the faces it still owns and
// would leave m_face dangling.
CaptionFont::~CaptionFont() {
    // Both return an error code only for a null or foreign handle, which cannot reach here.
    if (m_face != nullptr) FT_Done_Face(m_face);
    if (m_library != nullptr) FT_Done_FreeType(m_library);
}

// The glyph stays in the slot only until the next call, so callers must read its bitmap and
// advance before they render another.
bool CaptionFont::Render(char32_t codePoint, std::string& error) const {
    if (const FT_Error e = FT_Load_Char(m_face, codePoint, FT_LOAD_RENDER)) {
        error = m_path + ": cannot render " + CodePointName(codePoint) + ": " + Describe(e);
        return false;
    }
    // A space has an empty bitmap and passes unchecked. For the rest, Draw relies on one byte of
    // coverage per pixel and on rows that run downwards.
    const FT_Bitmap& bitmap = m_face->glyph->bitmap;
    if (bitmap.width != 0 && (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.pitch < 0)) {
        error = m_path + ": the glyph of " + CodePointName(codePoint) +
                " is not a top-down 8-bit coverage map";
        return false;
    }
    return true;
}

// Adds up the same whole-pixel advances by which Draw moves its pen, without kerning, so the
// layout matches what is drawn. Empty text has width 0.
std::int32_t CaptionFont::TextWidth(std::string_view text, std::string& error) const {
    std::int64_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
        // NextCodePoint moves i forward, which is why the loop has no step of its own.
        if (!Render(::text::NextCodePoint(text, i), error)) return -1;
        width += m_face->glyph->advance.x >> 6;
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(width, INT32_MAX));
}

bool CaptionFont::Draw(Canvas& canvas, std::int32_t x, std::int32_t y, std::string_view text,
                       const std::uint8_t (&colour)[3], std::string& error) const {
    // The clip is cut to the canvas, so even a clip larger than the image cannot lead to a write
    // outside it.
    const std::int32_t left = std::max(0, canvas.clipLeft);
    const std::int32_t top = std::max(0, canvas.clipTop);
    const std::int32_t right = std::min(canvas.width, canvas.clipRight);
    const std::int32_t bottom = std::min(canvas.height, canvas.clipBottom);
    std::int64_t penX = x;
    for (std::size_t i = 0; i < text.size();) {
        // Glyphs drawn before a failure remain on the canvas; the caller has to discard it.
        if (!Render(::text::NextCodePoint(text, i), error)) return false;
        const FT_GlyphSlot glyph = m_face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        const std::int64_t originX = penX + glyph->bitmap_left;
        // bitmap_top counts upwards from the baseline while y grows downwards, hence the
        // subtraction: a baseline at 50 and a top of 10 put the first row at 40.
        const std::int64_t originY = std::int64_t{y} - glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const std::int64_t py = originY + row;
            if (py < top || py >= bottom) continue;
            const unsigned char* coverage =
                bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
            for (unsigned column = 0; column < bitmap.width; ++column) {
                const std::int64_t px = originX + column;
                const unsigned a = coverage[column];
                if (px < left || px >= right || a == 0) continue;
                std::uint8_t* p =
                    canvas.work + 3 * (static_cast<std::size_t>(py) * canvas.width + px);
                // A rounded blend in which coverage 255 gives exactly the colour. With coverage
                // 128, ink 32 over 255 gives (255 * 127 + 32 * 128 + 127) / 255 = 143.
                for (int c = 0; c < 3; ++c)
                    p[c] =
                        static_cast<std::uint8_t>((p[c] * (255 - a) + colour[c] * a + 127) / 255);
            }
        }
        // The pen also advances past glyphs that were clipped away, so the visible ones keep their
        // places.
        penX += glyph->advance.x >> 6;
    }
    return true;
}

}  // namespace sheet
