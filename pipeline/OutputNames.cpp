/*
 * Joins three parts with dots: the input's stem, the render's name and the extension. The
 * RenderSpec overloads start from the plain RenderName and append only what a palette render adds,
 * so the options are spelled in one place. It is all string work; no file is opened.
 */
#include "pipeline/OutputNames.h"

#include <cctype>

namespace pipeline {

std::string OutputStem(const std::string& input) {
    if (input == "-") return "stdin";
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole input is kept.
    std::string name = input.substr(input.rfind('/') + 1);
    // Only the last dot counts: "a.tar.gz" gives "a.tar".
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    // Empty when the input is empty or ends in a slash, as "photos/" does.
    return name.empty() ? "picture" : name;
}

std::string RenderName(const MethodInfo& method, std::int32_t levelCount,
                       const halftone::MethodOptions& options) {
    std::string name(method.name);
    if (method.TakesLevelCount()) {
        name += '-';
        name += std::to_string(levelCount);
    }
    // Options the method ignores are back at their defaults here, so they add nothing to the name.
    const halftone::MethodOptions taken = OptionsTaken(method, options);
    if (taken.serpentine) name += "-serpentine";
    if (taken.linear) name += "-linear";
    if (taken.luma) name += "-luma";
    if (taken.strength != halftone::kFullStrength) name += "-s" + std::to_string(taken.strength);
    return name;
}

std::string OutputName(const std::string& input, const MethodInfo& method, std::int32_t levelCount,
                       std::string_view extension, const halftone::MethodOptions& options) {
    return OutputStem(input) + "." + RenderName(method, levelCount, options) + "." +
           std::string(extension);
}

std::string RenderName(const RenderSpec& renderSpec) {
    // The render must have a method.
    std::string name = RenderName(*renderSpec.method, renderSpec.levelCount, renderSpec.options);
    if (renderSpec.method->NeedsPalette() && renderSpec.palette) {
        name += '-';
        // A file's name may hold anything; an output name keeps to letters, digits and dashes.
        for (const char c : renderSpec.palette->name)
            name += std::isalnum(static_cast<unsigned char>(c))
                        ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                        : '-';
        if (renderSpec.device) name += "-device";
    }
    return name;
}

std::string OutputName(const std::string& input, const RenderSpec& renderSpec,
                       std::string_view extension) {
    return OutputStem(input) + "." + RenderName(renderSpec) + "." + std::string(extension);
}

}  // namespace pipeline
