// One display: the picture as loaded into the left frame, the method's result into the right.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "halftone/Halftone.h"
#include "image/MyDIB.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/ProcessPicture.h"
#include "pipeline/RenderSpec.h"
#include "surface/DrawingSurface.h"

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
RenderSpec DisplayedRender(const RenderSpec& renderSpec);

// A picture read for one display, or why it was not.
struct DisplayPicture {
    std::unique_ptr<image::CMyDIB> picture;  // null when the read failed
    image::LoadError error;
    bool overLimit = false;  // refused by the row limit: a limit of this machine, not a fault
};

// The most bytes of 24-bit rows a display takes on: an eighth of the machine's memory (physical,
// or the address-space limit when lower). A display holds the picture about four times over (its
// rows, the work image, the copies the two frames keep for zooming), so that leaves at least half
// of the memory to the rest of the system. Without a figure from the system, no limit.
std::uint64_t DisplayRowLimit();

// Told the picture's sides once its header has been read and its size admitted, before the rows
// are decoded; on the reading thread.
using SizeKnown = std::function<void(std::int32_t width, std::int32_t height)>;

// Reads path once for one display: a picture whose 24-bit rows would exceed rowLimit bytes is
// refused from its header, before anything is decoded. An unopenable file's error says "Unable to
// open file: PATH" and, on the next line, the reason in parentheses. Shows and draws nothing, so
// it may run on any thread.
DisplayPicture ReadForDisplay(const std::string& path, std::uint64_t rowLimit,
                              const SizeKnown& sizeKnown = {});

// Draws the picture read into the inner area of left (2 pixels in from every side, sized from
// right's client rectangle), runs the gray pass and the method on it in place with the level
// count cut by CutLevelCount (error planes from planes), and draws the result the same way into
// right. After a failed read nothing is drawn, converted or processed and both inner areas are
// cleared: an unopenable file or a picture over the row limit goes to show, while a file that
// opened but is no picture the methods can read has its reason written into the right frame. When
// the method cannot have its memory, that goes to show and the right area is cleared. read.picture
// keeps the result the right frame shows (its work image released), and is null when the right
// frame shows none.
void ShowPicture(surface::DrawingSurface& left, surface::DrawingSurface& right,
                 const RenderSpec& renderSpec, const MessageSink& show, const std::string& path,
                 DisplayPicture& read, halftone::PlaneAllocator& planes = halftone::SystemPlanes());

// While a picture of these sides is being read for a display: both inner areas cleared, and the
// right one says what is coming.
void ShowReading(surface::DrawingSurface& left, surface::DrawingSurface& right,
                 const std::string& path, std::int32_t width, std::int32_t height);

// ReadForDisplay with DisplayRowLimit, then ShowPicture: one whole display, on this thread.
void ShowDisplay(surface::DrawingSurface& left, surface::DrawingSurface& right,
                 const RenderSpec& renderSpec, const MessageSink& show,
                 const std::string& path = kPicturePath,
                 halftone::PlaneAllocator& planes = halftone::SystemPlanes());

}  // namespace pipeline
