// Renders of pictures stored red first (red, green, blue: numpy's and most libraries' order), so
// that a caller need not reverse every pixel into the work image's blue-first order and back.
#pragma once

#include <optional>

#include "pipeline/RenderSpec.h"

namespace pipeline {

// The render that gives on red-first pixels the bytes renderSpec gives on the same pixels blue
// first, byte for byte with each pixel's three bytes reversed; none when there is none. Every
// method treats the three bytes alike (the same rule, matrix and filter on each, the gray their
// plain mean, the nearest colour by a distance that weighs them alike) but in two things: the order
// of a palette's colours' bytes, which the render gets reversed, and the luma gray's weights, which
// no render has reversed.
std::optional<RenderSpec> RedFirst(const RenderSpec& renderSpec);

}  // namespace pipeline
