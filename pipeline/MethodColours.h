// The colours a method can write, known before it runs: a PNG written while its rows are still
// coming takes its form from them, where a picture held whole takes it from a survey.
#pragma once

#include <optional>

#include "image/ColourSurvey.h"
#include "pipeline/RenderSpec.h"

namespace pipeline {

// Every colour the render's method can write, as a survey of a result holding all of them finds
// them: black and white for the black-and-white methods, and where the gray pass comes first the
// grays of the channel values; otherwise every combination of them, without a palette when there
// are more than 256. Nothing without a method, or for a level count the method refuses.
std::optional<image::PictureColours> PossibleColours(const RenderSpec& renderSpec);

}  // namespace pipeline
