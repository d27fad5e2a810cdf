// Text for the captions of the contact sheet, drawn by FreeType from a font file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace sheet {

// DejaVu Sans where Debian's fonts-dejavu-core puts it.
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A work image to draw on (width × height pixels, top-down, blue, green, red, rows of width × 3
// bytes), and the part of it text may touch.
struct Canvas {
    std::uint8_t* work = nullptr;
    std::int32_t width = 0, height = 0;
    std::int32_t clipLeft = 0, clipTop = 0, clipRight = 0,
                 clipBottom = 0;  // right, bottom excluded
};

// One font at one size. A font is used by one thread at a time: FreeType renders every glyph
// into the face's own slot.
class CaptionFont {
public:
    ~CaptionFont();
    CaptionFont(const CaptionFont&) = delete;
    CaptionFont& operator=(const CaptionFont&) = delete;

    // Opens the font at path at pixelSize pixels per em. On failure returns null and sets error
    // to a message that names the file and the reason.
    [[nodiscard]] static std::unique_ptr<CaptionFont> Open(const std::string& path,
                                                           std::int32_t pixelSize,
                                                           std::string& error);

    // The distance from one baseline to the next, and from a line's top to its baseline.
    std::int32_t LineHeight() const { return m_lineHeight; }
    std::int32_t Ascent() const { return m_ascent; }

    // The advance width of a line of UTF-8 text (bytes that are not UTF-8 count as U+FFFD).
    // Returns -1 and sets error when a glyph cannot be loaded.
    [[nodiscard]] std::int32_t TextWidth(std::string_view text, std::string& error) const;

    // Draws a line of text with its baseline at y, starting at x, in the colour (blue, green, red)
    // over what is there, weighted by the glyphs' coverage; nothing outside the canvas's clip.
    // Returns false and sets error when a glyph cannot be rendered.
    [[nodiscard]] bool Draw(Canvas& canvas, std::int32_t x, std::int32_t y, std::string_view text,
                            const std::uint8_t (&colour)[3], std::string& error) const;

private:
    CaptionFont() = default;
    // Loads and renders the glyph of a code point into the face's slot.
    [[nodiscard]] bool Render(char32_t codePoint, std::string& error) const;

    std::string m_path;
    FT_LibraryRec_* m_library = nullptr;
    FT_FaceRec_* m_face = nullptr;
    std::int32_t m_lineHeight = 0, m_ascent = 0;
};

}  // namespace sheet
