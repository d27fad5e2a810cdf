#include "pipeline/TakenOptions.h"

namespace pipeline {

// A new option is added in both functions below, with the predicate of the methods that take it.
halftone::MethodOptions TakenOptions(const MethodInfo& method,
                                     const halftone::MethodOptions& offered) {
    halftone::MethodOptions taken;
    if (method.TakesStrength()) taken.strength = offered.strength;
    return taken;
}

std::string OptionsCaption(const RenderSpec& renderSpec) {
    if (!renderSpec.method) return {};
    const halftone::MethodOptions taken = TakenOptions(*renderSpec.method, renderSpec.options);
    std::string caption;
    if (taken.strength != halftone::kFullStrength)
        caption += ", strength " + std::to_string(taken.strength) + " %";
    return caption;
}

std::string NotTakenMessage(const MethodInfo& method, std::string_view option) {
    return "--" + std::string(option) + ": " + std::string(method.function) + " does not take it";
}

}  // namespace pipeline
