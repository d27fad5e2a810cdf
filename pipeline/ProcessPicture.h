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
    halftone::PlaneAllocator* planes =
        nullptr;  // where error planes come from; null: the C allocator
};

// BitsToWork, the gray pass when asked, the code's method, WorkToBits. The picture must be loaded.
// When the method has no memory, the picture's rows are as they were before.
Applied ProcessPicture(image::CMyDIB& picture, const ProcessSettings& settings);

}  // namespace pipeline
