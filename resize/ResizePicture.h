// A held picture brought to a device's frame (resize/ResizePlan.h) by the area average
// (resize/AreaRows.h), before any gray pass or method sees it.
#pragma once

#include "image/DecodedPicture.h"
#include "resize/ResizePlan.h"

namespace image {
class CMyDIB;
}

namespace resize {

// The picture (loaded) in the frame, as stored rows; the failure when the frame's rows would
// not fit 4 GiB or the memory is not to be had.
image::DecodedPicture ResizePicture(const image::CMyDIB& picture, const Frame& frame);

}  // namespace resize
