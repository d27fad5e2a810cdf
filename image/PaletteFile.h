// Palette files, told apart by their content: a picture (its distinct colours in the order a
// raster scan first meets them), a GIMP palette, or a list of hex colours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace image {

inline constexpr std::size_t kMaxPaletteFileColours = 256;

struct PaletteFileResult {
    std::vector<std::uint32_t> colours;  // 0xRRGGBB, in the file's order; empty on error
    std::string error;                   // "line 3: ..." or the reason, without the file's name
};

// A GIMP palette or a hex list.
PaletteFileResult ParsePaletteText(std::string_view text);

// Reads path: a picture by the reader's own rules, otherwise text. The error names the file.
PaletteFileResult ReadPaletteFile(const std::string& path);

}  // namespace image
