// One display: the picture as loaded into the left frame, the method's result into the right.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "halftone/Halftone.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/ProcessPicture.h"
#include "pipeline/RenderSpec.h"
#include "platform/DrawingSurface.h"

namespace pipeline {

// Where every display reads its picture, relative to the current directory.
inline constexpr char kPicturePath[] = "./bitmap.bmp";

// Shows a message to the user and returns when it has been acknowledged.
using MessageSink = std::function<void(std::string_view text)>;

// The level counts a method accepts; the fields are validated against the same bounds.
using halftone::kMaxLevelCount;
using halftone::kMinLevelCount;

// A level count as a method may receive it: below 1 becomes 1, above 256 becomes 255 (the
// re-check's rule); counts in 1..256 pass unchanged.
std::int32_t CutLevelCount(std::int32_t count);

// The render a display runs: the level count cut by CutLevelCount.
RenderSpec DisplayedRender(const RenderSpec& spec);

// Loads path twice, draws the first picture stretched into the inner area of left (2 pixels in
// from every side, sized from right's client rectangle), runs the gray pass and the method on the
// second with the level count cut by CutLevelCount (error planes from planes), and draws it
// stretched into the same
// area of right. A failed load ends the display before the next: nothing is drawn, converted or
// processed, both inner areas are cleared, and an unopenable file goes to show as "Unable to open
// file: PATH", while a file that opened but is no picture the methods can read has its reason
// written into the right frame.
// When the method cannot have its memory, that goes to show and the right area is cleared.
void ShowDisplay(platform::DrawingSurface& left, platform::DrawingSurface& right,
                 const RenderSpec& spec, const MessageSink& show,
                 const std::string& path = kPicturePath,
                 halftone::PlaneAllocator& planes = halftone::SystemPlanes());

}  // namespace pipeline
