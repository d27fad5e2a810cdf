// The built-in palettes, each with where its values come from. Order is part of a palette: a
// panel's driver takes the indices, so each keeps its source's order.
#include "halftone/BuiltInPalettes.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace halftone {
namespace {

// Colours as 0xRRGGBB.
// bw.
constexpr std::uint32_t kBw[] = {
    0x000000,
    0xFFFFFF,
};
// bwr. Source: pimoroni/inky tools/inky-palette.gpl (same colours, other order); 3-colour vendor
// drivers.
constexpr std::uint32_t kBwr[] = {
    0x000000,
    0xFFFFFF,
    0xFF0000,
};
// bwry. Source: pimoroni/inky tools/inky-palette-4-colour.gpl, inky_jd79661.py DESATURATED_PALETTE.
constexpr std::uint32_t kBwry[] = {
    0x000000,
    0xFFFFFF,
    0xFFFF00,
    0xFF0000,
};
// gray4. Source: k = 0..3.
constexpr std::uint32_t kGray4[] = {
    0x000000,
    0x555555,
    0xAAAAAA,
    0xFFFFFF,
};
// gray16. Source: k = 0..15, the 4-bit samples of epdiy-driven panels.
constexpr std::uint32_t kGray16[] = {
    0x000000, 0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666, 0x777777,
    0x888888, 0x999999, 0xAAAAAA, 0xBBBBBB, 0xCCCCCC, 0xDDDDDD, 0xEEEEEE, 0xFFFFFF,
};
// acep7. Source: waveshareteam/e-Paper epd5in65f.py, epd7in3f.py (getbuffer).
constexpr std::uint32_t kAcep7[] = {
    0x000000, 0xFFFFFF, 0x00FF00, 0x0000FF, 0xFF0000, 0xFFFF00, 0xFF8000,
};
// acep7-measured. Source: pimoroni/inky inky/inky_uc8159.py SATURATED_PALETTE (5.7" and 4"
// Impression).
constexpr std::uint32_t kAcep7Measured[] = {
    0x393039, 0xFFFFFF, 0x3A5B46, 0x3D3B5E, 0x9C484B, 0xD0BE47, 0xB16A49,
};
// spectra6. Source: pimoroni/inky inky/inky_e673.py DESATURATED_PALETTE; waveshare epd7in3e.py uses
// the same colours under codes 0, 1, 2, 3, 5, 6.
constexpr std::uint32_t kSpectra6[] = {
    0x000000, 0xFFFFFF, 0xFFFF00, 0xFF0000, 0x0000FF, 0x00FF00,
};
// spectra6-measured. Source: Utzel-Butzel/epdoptimize src/dither/data/default-palettes.json,
// spectra6, reordered.
constexpr std::uint32_t kSpectra6Measured[] = {
    0x191E21, 0xE8E8E8, 0xEFDE44, 0xB21318, 0x2157BA, 0x125F20,
};
// gameboy. Source: epdoptimize default-palettes.json, gameboy.
constexpr std::uint32_t kGameboy[] = {
    0x0F380F,
    0x306230,
    0x8BAC0F,
    0x9BBC0F,
};
// cga. Source: RGBI values as listed in the MartyPC book, "Video Palettes".
constexpr std::uint32_t kCga[] = {
    0x000000,
    0x55FFFF,
    0xFF55FF,
    0xFFFFFF,
};
// ega. Source: the MartyPC book, "Video Palettes"; libdither src/demo/palettes.h lists the same 16.
constexpr std::uint32_t kEga[] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// pico8. Source: PICO-8 manual; lospec "PICO-8".
constexpr std::uint32_t kPico8[] = {
    0x000000, 0x1D2B53, 0x7E2553, 0x008751, 0xAB5236, 0x5F574F, 0xC2C3C7, 0xFFF1E8,
    0xFF004D, 0xFFA300, 0xFFEC27, 0x00E436, 0x29ADFF, 0x83769C, 0xFF77A8, 0xFFCCAA,
};
// c64. Source: pepto.de/projects/colorvic/2001, c64-wiki "Color".
constexpr std::uint32_t kC64[] = {
    0x000000, 0xFFFFFF, 0x68372B, 0x70A4B2, 0x6F3D86, 0x588D43, 0x352879, 0xB8C76F,
    0x6F4F25, 0x433900, 0x9A6759, 0x444444, 0x6C6C6C, 0x9AD284, 0x6C5EB5, 0x959595,
};
// websafe. Source: formula.
constexpr std::uint32_t kWebsafe[] = {
    0x000000, 0x000033, 0x000066, 0x000099, 0x0000CC, 0x0000FF, 0x003300, 0x003333, 0x003366,
    0x003399, 0x0033CC, 0x0033FF, 0x006600, 0x006633, 0x006666, 0x006699, 0x0066CC, 0x0066FF,
    0x009900, 0x009933, 0x009966, 0x009999, 0x0099CC, 0x0099FF, 0x00CC00, 0x00CC33, 0x00CC66,
    0x00CC99, 0x00CCCC, 0x00CCFF, 0x00FF00, 0x00FF33, 0x00FF66, 0x00FF99, 0x00FFCC, 0x00FFFF,
    0x330000, 0x330033, 0x330066, 0x330099, 0x3300CC, 0x3300FF, 0x333300, 0x333333, 0x333366,
    0x333399, 0x3333CC, 0x3333FF, 0x336600, 0x336633, 0x336666, 0x336699, 0x3366CC, 0x3366FF,
    0x339900, 0x339933, 0x339966, 0x339999, 0x3399CC, 0x3399FF, 0x33CC00, 0x33CC33, 0x33CC66,
    0x33CC99, 0x33CCCC, 0x33CCFF, 0x33FF00, 0x33FF33, 0x33FF66, 0x33FF99, 0x33FFCC, 0x33FFFF,
    0x660000, 0x660033, 0x660066, 0x660099, 0x6600CC, 0x6600FF, 0x663300, 0x663333, 0x663366,
    0x663399, 0x6633CC, 0x6633FF, 0x666600, 0x666633, 0x666666, 0x666699, 0x6666CC, 0x6666FF,
    0x669900, 0x669933, 0x669966, 0x669999, 0x6699CC, 0x6699FF, 0x66CC00, 0x66CC33, 0x66CC66,
    0x66CC99, 0x66CCCC, 0x66CCFF, 0x66FF00, 0x66FF33, 0x66FF66, 0x66FF99, 0x66FFCC, 0x66FFFF,
    0x990000, 0x990033, 0x990066, 0x990099, 0x9900CC, 0x9900FF, 0x993300, 0x993333, 0x993366,
    0x993399, 0x9933CC, 0x9933FF, 0x996600, 0x996633, 0x996666, 0x996699, 0x9966CC, 0x9966FF,
    0x999900, 0x999933, 0x999966, 0x999999, 0x9999CC, 0x9999FF, 0x99CC00, 0x99CC33, 0x99CC66,
    0x99CC99, 0x99CCCC, 0x99CCFF, 0x99FF00, 0x99FF33, 0x99FF66, 0x99FF99, 0x99FFCC, 0x99FFFF,
    0xCC0000, 0xCC0033, 0xCC0066, 0xCC0099, 0xCC00CC, 0xCC00FF, 0xCC3300, 0xCC3333, 0xCC3366,
    0xCC3399, 0xCC33CC, 0xCC33FF, 0xCC6600, 0xCC6633, 0xCC6666, 0xCC6699, 0xCC66CC, 0xCC66FF,
    0xCC9900, 0xCC9933, 0xCC9966, 0xCC9999, 0xCC99CC, 0xCC99FF, 0xCCCC00, 0xCCCC33, 0xCCCC66,
    0xCCCC99, 0xCCCCCC, 0xCCCCFF, 0xCCFF00, 0xCCFF33, 0xCCFF66, 0xCCFF99, 0xCCFFCC, 0xCCFFFF,
    0xFF0000, 0xFF0033, 0xFF0066, 0xFF0099, 0xFF00CC, 0xFF00FF, 0xFF3300, 0xFF3333, 0xFF3366,
    0xFF3399, 0xFF33CC, 0xFF33FF, 0xFF6600, 0xFF6633, 0xFF6666, 0xFF6699, 0xFF66CC, 0xFF66FF,
    0xFF9900, 0xFF9933, 0xFF9966, 0xFF9999, 0xFF99CC, 0xFF99FF, 0xFFCC00, 0xFFCC33, 0xFFCC66,
    0xFFCC99, 0xFFCCCC, 0xFFCCFF, 0xFFFF00, 0xFFFF33, 0xFFFF66, 0xFFFF99, 0xFFFFCC, 0xFFFFFF,
};

// One row of kEntries. It owns nothing: the views and the pointer refer to string literals and
// constexpr arrays that last as long as the program, so rows can be built at compile time and
// pointers to them stay valid.
struct Entry {
    std::string_view name;
    std::string_view description;
    const std::uint32_t* colours;
    // Elements, not bytes; colours is a bare pointer, so this is the only record of where its
    // table ends.
    std::size_t count;
    std::string_view device;  // the built-in palette whose colours the driver expects, or empty
};

// N is deduced from the array itself, so the count cannot drift from the table when a colour is
// added or removed: kBwr gives 3, kGray16 gives 16. A plain pointer would not compile here.
// Leaving out device gives an empty view, which FindBuiltInPalette takes as "no separate device
// colours".
template <std::size_t N>
constexpr Entry Of(std::string_view name, std::string_view description,
                   const std::uint32_t (&colours)[N], std::string_view device = {}) {
    // Positional, so this has to follow the order of Entry's fields; name, description and device
    // share a type, and swapping them would still compile.
    return {name, description, colours, N, device};
}

// clang-format off
constexpr Entry kEntries[] = {
    Of("bw", "black, white", kBw),
    Of("bwr", "3-colour e-paper: black, white, red (nominal)", kBwr),
    Of("bwry", "4-colour e-paper: black, white, yellow, red (nominal)", kBwry),
    Of("gray4", "grays k x 85 (2-bit e-paper)", kGray4),
    Of("gray16", "grays k x 17 (4-bit e-paper)", kGray16),
    Of("acep7", "7-colour ACeP: black, white, green, blue, red, yellow, orange, in the panel's colour codes 0..6 (nominal)", kAcep7),
    Of("acep7-measured", "the 7-colour ACeP inks as they look, in acep7's order", kAcep7Measured, "acep7"),
    Of("spectra6", "6-colour Spectra 6: black, white, yellow, red, blue, green (nominal)", kSpectra6),
    Of("spectra6-measured", "the Spectra 6 inks as they look, in spectra6's order", kSpectra6Measured, "spectra6"),
    Of("gameboy", "Game Boy (DMG) greens, darkest first", kGameboy),
    Of("cga", "CGA 320 x 200, palette 1, high intensity, black background", kCga),
    Of("ega", "the EGA default palette: CGA's 16 colours in IRGB order", kEga),
    Of("pico8", "PICO-8's 16 colours in its order 0..15", kPico8),
    Of("c64", "Commodore 64 colours 0..15, Pepto's 2001 measurement", kC64),
    Of("websafe", "the web-safe cube: index 36 R + 6 G + B, R, G, B = 0..5, value 51 x step", kWebsafe),
};
// clang-format on

std::vector<Rgb> ColoursOf(const std::uint32_t* colours, std::size_t count) {
    std::vector<Rgb> out;
    // Each cast keeps the low 8 bits, so the shift alone picks the channel: 0xFF8000 >> 16 is
    // 0xFF, >> 8 is 0xFF80 cut to 0x80, and unshifted it is cut to 0x00, giving 255, 128, 0.
    // Colours are appended in table order, so index i here is index i in the source table.
    for (std::size_t i = 0; i < count; ++i)
        out.push_back({static_cast<std::uint8_t>(colours[i] >> 16),
                       static_cast<std::uint8_t>(colours[i] >> 8),
                       static_cast<std::uint8_t>(colours[i])});
    return out;
}

// Linear search that ignores case; returns a pointer into kEntries, or null when no name matches.
// The whole name has to match, and the first match wins, so names in the table must differ by more
// than case.
const Entry* EntryNamed(std::string_view name) {
    const auto same = [name](const Entry& e) {
        // The sizes are compared first because this form of std::equal takes no end for its second
        // range: it would read past a shorter name. It also keeps a prefix from matching: "BWR"
        // fails against "bw" (3 against 2) and matches "bwr".
        return e.name.size() == name.size() &&
               std::equal(e.name.begin(), e.name.end(), name.begin(), [](char a, char b) {
                   // tolower is defined only for EOF and values an unsigned char can hold; where
                   // char is signed, a byte such as 0xE9 would arrive as -23 without the cast.
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    };
    const auto it = std::find_if(std::begin(kEntries), std::end(kEntries), same);
    // The end iterator is tested before it is dereferenced; &* turns a real match into a plain
    // pointer.
    return it == std::end(kEntries) ? nullptr : &*it;
}

}  // namespace

// Builds the list through the lookup by name, so an entry listed here and the same entry found by
// name have the same contents. The result follows the order of kEntries, and its colours are built
// anew on each call.
std::vector<BuiltInPalette> BuiltInPalettes() {
    std::vector<BuiltInPalette> all;
    // The optional is dereferenced unchecked because the name comes from the table being searched,
    // so the lookup finds at least that row. Two rows with the same name would give the first one
    // twice.
    for (const Entry& e : kEntries) all.push_back(*FindBuiltInPalette(e.name));
    return all;
}

// Copies a table row into a palette the caller owns; an unknown name, the empty one included,
// gives nullopt.
std::optional<BuiltInPalette> FindBuiltInPalette(std::string_view name) {
    const Entry* entry = EntryNamed(name);
    if (!entry) return std::nullopt;
    BuiltInPalette found;
    found.description = entry->description;
    found.devicePalette = entry->device;
    // Takes the table's spelling, not the caller's: asking for "ACEP7" gives a palette named
    // "acep7".
    found.palette.name = std::string(entry->name);
    found.palette.colours = ColoursOf(entry->colours, entry->count);
    // Only the measured palettes name a device palette; for the others palette.device is not
    // touched here.
    if (!entry->device.empty()) {
        // The device name has to be a name in kEntries, since the pointer is used on the next line
        // without a null test. "acep7" and "spectra6", the two in use, both are.
        const Entry* device = EntryNamed(entry->device);
        // The two lists pair up by index, so a measured table needs the same length and ink order
        // as its device table: in acep7-measured, index 4 is 0x9C484B, and index 4 of acep7 is
        // 0xFF0000, the nominal red for that ink.
        found.palette.device = ColoursOf(device->colours, device->count);
    }
    return found;
}

}  // namespace halftone
