// The options a method takes, out of all a view offers, and how a caption names them. Views keep
// one set of options for every method; each render carries only those its method reads, so that
// renders, captions and names of a method without options never differ by them.
#pragma once

#include <string>
#include <string_view>

#include "halftone/MethodOptions.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/RenderSpec.h"

namespace pipeline {

// offered, with every option the method does not take back at its default.
halftone::MethodOptions TakenOptions(const MethodInfo& method,
                                     const halftone::MethodOptions& offered);

// ", strength 75 %" for the options of renderSpec that differ from their defaults; empty when none
// do.
std::string OptionsCaption(const RenderSpec& renderSpec);

// The refusal of an option (its command-line name, as kMethodOptionNames spells it) given to a
// method that does not take it: "--strength: SierraMono does not take it".
std::string NotTakenMessage(const MethodInfo& method, std::string_view option);

}  // namespace pipeline
