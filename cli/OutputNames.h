// The names of the files a render call writes.
#pragma once

#include <string>

namespace cli {

// The input's name without its folder and its last extension; "stdin" for -. A name that is
// all extension (".png") or empty stays whole or becomes "picture".
std::string Stem(const std::string& input);

// name inside folder dir.
std::string InFolder(const std::string& dir, const std::string& name);

}  // namespace cli
