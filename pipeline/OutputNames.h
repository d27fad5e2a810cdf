// The names of the files a render writes, shared by quenby-render and the dialog's "Save result
// as…", so that both name a result alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pipeline/MethodCodes.h"
#include "pipeline/RenderSpec.h"

namespace pipeline {

// The input's name without its folder and its last extension; "stdin" for -. A name that is
// all extension (".png") or empty stays whole or becomes "picture".
std::string OutputStem(const std::string& input);

// The name of a render in output names and figures: the short name, followed by -N for a
// level-count method, then each option the method takes that is not at its default, so that two
// renders with different options never share a name: "fs", "bayer-rgb-n-6", "jjn-luma-s75".
std::string RenderName(const MethodInfo& method, std::int32_t levelCount,
                       const halftone::MethodOptions& options = {});

// The same for a render, with a palette method's palette (a file's name kept to lower-case
// letters, digits and dashes) and -device when it writes the device colours:
// "palette-fs-acep7-measured-device".
std::string RenderName(const RenderSpec& renderSpec);

// STEM.RENDER.EXTENSION: "photo.bayer-rgb-3bit.png" for photo.jpg.
std::string OutputName(const std::string& input, const MethodInfo& method, std::int32_t levelCount,
                       std::string_view extension, const halftone::MethodOptions& options = {});

std::string OutputName(const std::string& input, const RenderSpec& renderSpec,
                       std::string_view extension);

}  // namespace pipeline
