// One display: the picture as loaded into the left frame, the method's result into the right.
#pragma once

#include <cstdint>
#include <string>

#include "halftone/Halftone.h"
#include "pipeline/MethodCodes.h"
#include "platform/DrawingSurface.h"

namespace pipeline {

// Where every display reads its picture, relative to the current directory.
inline constexpr char kPicturePath[] = "./bitmap.bmp";

// What a display runs, as read from the dialog's members.
struct DisplayRequest {
    int code = 101;
    int grayscale = 0;  // nonzero: the gray pass runs before the method
    LevelCounts levels;
};

// The level counts a method accepts; the fields are validated against the same bounds.
using halftone::kMaxLevelCount;
using halftone::kMinLevelCount;

// A level count as a method may receive it: below 1 becomes 1, above 256 becomes 255 (the
// re-check's rule); counts in 1..256 pass unchanged.
std::int32_t CutLevelCount(std::int32_t count);

// Loads path twice, draws the first picture stretched into the inner area of left (2 pixels in
// from every side, sized from right's client rectangle), runs the gray pass and the code's method
// on the second with every level count cut by CutLevelCount, and draws it stretched into the same
// area of right. An unopenable file is reported once, not once per load. After a failed load
// nothing is drawn, converted or processed: both inner areas are cleared, and when the file
// opened but is no picture the methods can read, the reason is written into the right frame.
void ShowDisplay(platform::DrawingSurface& left, platform::DrawingSurface& right,
                 const DisplayRequest& request, const std::string& path = kPicturePath);

}  // namespace pipeline
