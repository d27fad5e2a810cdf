// The processing half of one display: from a loaded picture's stored rows to processed rows.
#pragma once

#include "image/MyDIB.h"
#include "pipeline/MethodCodes.h"

namespace pipeline {

// What one display or one render runs.
struct ProcessSettings {
    int code = 101;
    bool gray = false;
    LevelCounts levels;
};

// BitsToWork, the gray pass when asked, the code's method, WorkToBits. The picture must be loaded.
// Returns whether a method function ran.
bool ProcessPicture(image::CMyDIB& picture, const ProcessSettings& settings);

}  // namespace pipeline
