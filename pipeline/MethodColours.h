// The colours a method can write, known before it runs: a PNG written while its rows are still
// coming takes its form from them, where a picture held whole takes it from a survey.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "image/ColourSurvey.h"
#include "pipeline/ProcessPicture.h"

namespace pipeline {

// The values one channel of code's method can take, ascending (every channel takes the same);
// empty for a code without a function, or a level count the method refuses (it then leaves the
// picture as it was, any colours in it).
std::vector<std::uint8_t> ChannelValues(int code, const LevelCounts& levels);

// Every colour the settings' method can write, as a survey of a result holding all of them finds
// them: black and white for the black-and-white methods, and where the gray pass comes first the
// grays of the channel values; otherwise every combination of them, without a palette when there
// are more than 256. Nothing for a code ChannelValues does not know.
std::optional<image::PictureColours> PossibleColours(const ProcessSettings& settings);

}  // namespace pipeline
