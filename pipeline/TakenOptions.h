// How a caption names the options a render's method takes, and its palette. Views keep one set of
// options for every method; each render carries only those its method reads (OptionsTaken), so
// that renders, captions and names of a method without options never differ by them.
#pragma once

#include <string>
#include <string_view>

#include "pipeline/MethodCodes.h"
#include "pipeline/RenderSpec.h"

namespace pipeline {

// How a caption names option as renderSpec's method takes it ("strength 75 %", "linear light");
// empty when the method does not take it or it is at its default.
std::string OptionWords(const RenderSpec& renderSpec, MethodOption option);

// ", palette acep7-measured, device" for a palette method's palette, then ", strength 75 %" and
// the like for each option of renderSpec that differs from its default, in kMethodOptionNames'
// order; empty when there is nothing to say.
std::string OptionsCaption(const RenderSpec& renderSpec);

// The refusal of an option (its command-line name, as kMethodOptionNames spells it) given to a
// method that does not take it: "--strength: SierraMono does not take it".
std::string NotTakenMessage(const MethodInfo& method, std::string_view option);

}  // namespace pipeline
