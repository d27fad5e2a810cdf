/*
 * Builds output file names by plain string work, without touching the disk.
 */
#include "cli/OutputNames.h"

namespace cli {

std::string Stem(const std::string& input) {
    if (input == "-") return "stdin";
    // Without a slash rfind gives npos, and adding 1 wraps it to 0: the whole name.
    std::string name = input.substr(input.rfind('/') + 1);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name.empty() ? "picture" : name;
}

std::string InFolder(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace cli
