// The palette a render gets from what the user named: quenby-render's --palette and the dialog's
// palette chooser read names and files alike, so that the same choice renders the same bytes.
#pragma once

#include <memory>
#include <string>

#include "halftone/Palette.h"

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

}  // namespace pipeline
