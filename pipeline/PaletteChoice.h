// The palette of a render as the user names it, and what keeps a palette render from starting,
// in the words of the command line: quenby-render's --palette, the dialog's palette chooser and
// the Python module read names and files alike, so that the same choice renders the same bytes.
#pragma once

#include <memory>
#include <string>

#include "halftone/Palette.h"
#include "pipeline/MethodCodes.h"

namespace pipeline {

// A palette, or why there is none.
struct PaletteChoice {
    std::shared_ptr<const halftone::Palette> palette;  // null on error
    std::string error;  // the file's reader's message, which names the file; empty on success
};

// A palette file (image/PaletteFile.h), named after the file without its folder and last
// extension: "acep7" for /tmp/acep7.gpl.
PaletteChoice ReadPaletteFileAt(const std::string& path);

// A built-in name in any case, else a file as above: "./bw" is a file called bw.
PaletteChoice PaletteOfName(const std::string& text);

// The same for the command line: returns the refusal ("--palette: FILE: reason") and leaves out
// alone, or empty.
std::string ReadPalette(const std::string& text, std::shared_ptr<const halftone::Palette>& out);

// Why method cannot run with palette (null: none given) and device colours asked or not, in the
// command line's words ("FloydSteinbergPalette needs --palette"); empty when it can.
std::string PaletteRefusal(const MethodInfo& method, const halftone::Palette* palette, bool device);

// Why device colours cannot be asked of palette; empty when they can.
std::string DeviceRefusal(const halftone::Palette& palette);

}  // namespace pipeline
