// The gray pass that can run in front of any method.
#pragma once

#include <cstdint>

namespace pipeline {

// Writes the truncated mean (b + g + r) / 3 into all three bytes of every pixel of a work image
// (the same gray the black-and-white methods compute). A width or height of 0 or less does nothing.
void ToGray(std::uint8_t* work, std::int32_t width, std::int32_t height);

}  // namespace pipeline
