// The methods of -m: a comma-separated list of codes, function names and short names.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "halftone/MethodOptions.h"
#include "pipeline/MethodCodes.h"

namespace cli {

// One method to run, with its level count when it takes one (0 otherwise) and the options it
// takes of those given (the others at their defaults).
struct MethodChoice {
    const pipeline::MethodInfo* method = nullptr;
    std::int32_t levelCount = 0;
    halftone::MethodOptions options{};
    bool named = true;  // named in -m, not brought in by "all"
    // A palette method's palette and whether it writes the device colours; none for the others.
    std::shared_ptr<const halftone::Palette> palette = nullptr;
    bool device = false;
};

// The name of a render in output names and figures: the short name, followed by -N for a
// level-count method and by its options (pipeline::RenderName), and the palette's name (and
// -device) for a palette method: "fs", "bayer-rgb-n-6", "jjn-s75", "palette-fs-acep7".
std::string ChoiceName(const MethodChoice& choice);

// The caption, with N=COUNT for a level-count method and its options: "Bayer RGB N=6",
// "Quenby JJN luma s=75".
std::string ChoiceCaption(const MethodChoice& choice);

// Gives every choice the options it takes of options. An option given (on the command line, at
// any value) that a method named in -m does not take is refused, naming option and method
// ("--strength: SierraMono does not take it"); the methods of "all" just leave it. On error returns
// false and sets error to one line.
bool GiveOptions(std::vector<MethodChoice>& choices, pipeline::MethodOptionSet given,
                 const halftone::MethodOptions& options, std::string& error);

// Output values per channel (see pipeline::ValuesPerChannel).
std::int32_t ChoiceValuesPerChannel(const MethodChoice& choice);

// Reads a list such as "all", "2,30,fs-rgb-9bit" or "fs-rgb-n-6". Each item is a code, a
// function name, a short name, or a level-count method's short name with -N. A level-count
// method named without -N takes levels; "all" is every method in code order, its level-count
// methods with levels or else allLevels, and its palette methods only withPalettes. On error
// returns nothing and sets error to one line.
std::optional<std::vector<MethodChoice>> ParseMethodList(std::string_view text,
                                                         std::optional<std::int32_t> levels,
                                                         std::int32_t allLevels, std::string& error,
                                                         bool withPalettes = false);

// A whole number from 1 to 256, as a level count; nothing for any other text.
std::optional<std::int32_t> ParseLevelCount(std::string_view text);

}  // namespace cli
