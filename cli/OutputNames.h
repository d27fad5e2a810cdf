// Where the files a render call writes go (their names: pipeline/OutputNames.h).
#pragma once

#include <string>

namespace cli {

// name inside folder dir.
std::string InFolder(const std::string& dir, const std::string& name);

// The sheet of input when --sheet SHEET is given several inputs, named as the results are:
// SHEET's folder, then STEM.NAME.png with NAME SHEET's file name without its last extension.
// "out/a.s.png" for SHEET out/s.png and input in/a.jpg.
std::string SheetOfInput(const std::string& sheet, const std::string& input);

}  // namespace cli
