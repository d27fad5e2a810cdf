// The palette of a render as the user names it, and what keeps a palette render from starting,
// in the words of the command line, which every front end shares.
#pragma once

#include <memory>
#include <string>

#include "halftone/Palette.h"
#include "pipeline/MethodCodes.h"

namespace pipeline {

// The palette text names: a built-in name in any case, else a file (./bw is a file), named after
// the file without its folder and extension. Returns the refusal ("--palette: FILE: reason") and
// leaves out alone, or empty.
std::string ReadPalette(const std::string& text, std::shared_ptr<const halftone::Palette>& out);

// Why method cannot run with palette (null: none given) and device colours asked or not, in the
// command line's words ("FloydSteinbergPalette needs --palette"); empty when it can.
std::string PaletteRefusal(const MethodInfo& method, const halftone::Palette* palette, bool device);

// Why device colours cannot be asked of palette; empty when they can.
std::string DeviceRefusal(const halftone::Palette& palette);

}  // namespace pipeline
