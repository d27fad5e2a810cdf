// The named palettes: e-paper panels (nominal and measured), gray ladders, retro machines and the
// web-safe cube.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "halftone/Palette.h"

namespace halftone {

struct BuiltInPalette {
    Palette palette;
    std::string_view description;    // one line: what it is
    std::string_view devicePalette;  // the palette its device colours are, or empty
};

// Every built-in palette, in the order they are listed.
std::vector<BuiltInPalette> BuiltInPalettes();

// The built-in palette of a name, in any case; none when there is no such palette.
std::optional<BuiltInPalette> FindBuiltInPalette(std::string_view name);

}  // namespace halftone
