/*
 * Turns a file into a list of at most 256 colours, each 0xRRGGBB. The file is read whole and its
 * first bytes decide the way: a recognised picture is loaded and its distinct colours gathered,
 * and everything else is parsed as text. The text parser splits its input into lines, lets the
 * first one choose between a GIMP palette and a hex list, and stops at the first bad line. Errors
 * travel in the result, and the file reader puts the path before them.
 */
#include "image/PaletteFile.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

#include "image/ColourSurvey.h"
#include "image/MyDIB.h"
#include "image/PictureFormat.h"

namespace image {
namespace {

std::string_view Trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// No digits at all give 0 and true, and digits past the eighth push the first ones out, so the
// caller checks the length beforehand.
bool ParseHex(std::string_view s, std::uint32_t& value) {
    value = 0;
    for (const char c : s) {
        const int d = HexDigit(c);
        if (d < 0) return false;
        value = value << 4 | static_cast<std::uint32_t>(d);
    }
    return true;
}

// A decimal 0..255 at the start of s, which it leaves behind.
bool TakeByte(std::string_view& s, std::uint32_t& value) {
    // Up to four digits are counted so that a number too long is refused instead of being split:
    // "1234" fails rather than giving 123 and leaving "4". On failure s is not moved.
    std::size_t n = 0;
    value = 0;
    while (n < s.size() && n < 4 && std::isdigit(static_cast<unsigned char>(s[n])))
        value = value * 10 + static_cast<std::uint32_t>(s[n++] - '0');
    if (n == 0 || n > 3 || value > 255) return false;
    s.remove_prefix(n);
    return true;
}

bool TakeSpace(std::string_view& s) {
    std::size_t n = 0;
    while (n < s.size() && (s[n] == ' ' || s[n] == '\t')) ++n;
    s.remove_prefix(n);
    return n > 0;
}

std::string Line(std::size_t number, std::string_view reason) {
    return "line " + std::to_string(number) + ": " + std::string(reason);
}

const char kTooMany[] = "more than 256 colours";
const char kNone[] = "no colours";

}  // namespace

PaletteFileResult ParsePaletteText(std::string_view text) {
    if (StartsWith(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string_view> lines;
    // The bound includes text.size(), so text ending in a newline yields one last empty line,
    // which is dropped below. The lines are views into text and copy nothing.
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end == std::string_view::npos ? end : end - at));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    if (!lines.empty() && lines.back().empty()) lines.pop_back();  // the final newline
    PaletteFileResult result;
    // Prefix and length together ask for exactly these 12 characters, once surrounding blanks are
    // trimmed.
    const bool gimp = !lines.empty() && Trim(lines[0]).size() >= 12 &&
                      StartsWith(Trim(lines[0]), "GIMP Palette") && Trim(lines[0]).size() == 12;
    // Any other first line starting with GIMP is refused here, under its own message, and not
    // tried as a hex colour.
    const bool gimpLike = !lines.empty() && !gimp && StartsWith(Trim(lines[0]), "GIMP");
    if (gimpLike) return {{}, Line(1, "not 'GIMP Palette'")};
    for (std::size_t i = gimp ? 1 : 0; i < lines.size(); ++i) {
        std::string_view line = Trim(lines[i]);
        const std::size_t number = i + 1;
        std::uint32_t colour = 0;
        if (gimp) {
            if (line.empty() || StartsWith(line, "#") || StartsWith(line, "Name:") ||
                StartsWith(line, "Columns:"))
                continue;
            // The parts are taken from left to right, each call shortening line. "255 128 0
            // Orange" gives 0xFF8000; the name is ignored but must be set off by a blank, so "255
            // 128 0Orange" fails.
            std::uint32_t r = 0, g = 0, b = 0;
            if (!TakeByte(line, r) || !TakeSpace(line) || !TakeByte(line, g) || !TakeSpace(line) ||
                !TakeByte(line, b) || (!line.empty() && !TakeSpace(line)))
                return {{}, Line(number, "not three numbers 0..255 and a name")};
            colour = r << 16 | g << 8 | b;
        } else {
            if (line.empty() || StartsWith(line, ";")) continue;
            // Here # begins a colour, and it is ; that begins a comment. "FF8000", "#FF8000" and
            // "FFFF8000" all give 0xFF8000; eight digits are taken only without # and with FF in
            // front.
            std::string_view digits = StartsWith(line, "#") ? line.substr(1) : line;
            std::uint32_t value = 0;
            const bool ok = (digits.size() == 6 || (digits.size() == 8 && line[0] != '#')) &&
                            ParseHex(digits, value) && (digits.size() == 6 || value >> 24 == 0xFF);
            if (!ok) return {{}, Line(number, "not a colour RRGGBB, #RRGGBB or FFRRGGBB")};
            colour = value & 0xFFFFFF;
        }
        // Checked before adding, so 256 colours pass and the 257th is reported with its line.
        // Repeated colours count and are kept, unlike those of a picture.
        if (result.colours.size() == kMaxPaletteFileColours) return {{}, Line(number, kTooMany)};
        result.colours.push_back(colour);
    }
    if (result.colours.empty()) result.error = kNone;
    return result;
}

PaletteFileResult ReadPaletteFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that did not open has failed without reaching its end, which sets it apart from an
    // empty one.
    if (!in && !in.eof()) return {{}, path + ": cannot be read"};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    PaletteFileResult result;
    if (RecogniseFormat({bytes, text.size()}) != PictureFormat::kUnknown) {
        CMyDIB picture;
        if (!picture.Load(path)) return {{}, path + ": " + picture.GetLastError().message};
        picture.BitsToWork();
        const std::uint8_t* p = picture.GetWork();
        const std::size_t pixels = static_cast<std::size_t>(picture.GetWidth()) *
                                   static_cast<std::size_t>(picture.GetHeight());
        ColourTable seen;
        for (std::size_t i = 0; i < pixels; ++i, p += 3) {
            // A count that has not grown means the colour was met before, so each is listed once,
            // at its first place.
            const int before = seen.Count();
            if (!seen.Add(ColourAt(p)))
                return {{}, path + ": the picture has more than 256 colours"};
            if (seen.Count() != before) result.colours.push_back(ColourAt(p));
        }
        if (result.colours.empty()) result.error = kNone;
    } else {
        result = ParsePaletteText(text);
    }
    // The early returns above name the path themselves; this covers the errors still without it.
    if (!result.error.empty()) result.error = path + ": " + result.error;
    return result;
}

}  // namespace image
