/*
 * Joins folders and file names into output paths, adding a slash only where one is missing.
 */
#include "cli/OutputNames.h"

#include "pipeline/OutputNames.h"

namespace cli {

std::string InFolder(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string SheetOfInput(const std::string& sheet, const std::string& input) {
    const std::size_t slash = sheet.rfind('/');
    // The slash stays with the folder, so "/s.png" keeps its root and "s.png" gives none.
    const std::string folder = slash == std::string::npos ? "" : sheet.substr(0, slash + 1);
    return folder + pipeline::OutputStem(input) + "." + pipeline::OutputStem(sheet) + ".png";
}

}  // namespace cli
