// Where the files a render call writes go (their names: pipeline/OutputNames.h).
#pragma once

#include <string>

namespace cli {

// name inside folder dir.
std::string InFolder(const std::string& dir, const std::string& name);

}  // namespace cli
