/*
 * Builds the text by which a render's options are named. OptionWords words one option, and
 * OptionsCaption puts the palette first and then appends each non-empty answer. Both work from the
 * render's own method, so an option it does not take leaves no trace.
 */
#include "pipeline/TakenOptions.h"

namespace pipeline {

std::string OptionWords(const RenderSpec& renderSpec, MethodOption option) {
    if (!renderSpec.method || !renderSpec.method->Takes(option)) return {};
    // Holds the options after the method's own selection; the device choice is not among them and
    // is read from renderSpec below.
    const halftone::MethodOptions taken = OptionsTaken(*renderSpec.method, renderSpec.options);
    // No default: a new option must say here how a caption names it.
    switch (option) {
        case MethodOption::kSerpentine:
            return taken.serpentine ? "serpentine" : "";
        case MethodOption::kLuma:
            return taken.luma ? "luma" : "";
        case MethodOption::kLinear:
            return taken.linear ? "linear light" : "";
        case MethodOption::kStrength:
            return taken.strength != halftone::kFullStrength
                       ? "strength " + std::to_string(taken.strength) + " %"
                       : "";
        case MethodOption::kDevice:
            // Only a palette with device colours writes them.
            return renderSpec.device && renderSpec.palette && !renderSpec.palette->device.empty()
                       ? "device"
                       : "";
    }
    // Reached only by a value that is none of the cases above.
    return {};
}

std::string OptionsCaption(const RenderSpec& renderSpec) {
    if (!renderSpec.method) return {};
    std::string caption;
    if (renderSpec.method->NeedsPalette() && renderSpec.palette)
        caption += ", palette " + renderSpec.palette->name;
    // Each part brings its own leading comma, so the caption can follow a method's name directly:
    // strength 75 alone gives ", strength 75 %", and all defaults without a palette give an empty
    // string.
    for (const MethodOptionName& option : kMethodOptionNames)
        if (std::string words = OptionWords(renderSpec, option.option); !words.empty())
            caption += ", " + words;
    return caption;
}

std::string NotTakenMessage(const MethodInfo& method, std::string_view option) {
    return "--" + std::string(option) + ": " + std::string(method.function) + " does not take it";
}

}  // namespace pipeline
