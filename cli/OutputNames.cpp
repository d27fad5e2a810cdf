#include "cli/OutputNames.h"

namespace cli {

std::string InFolder(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace cli
