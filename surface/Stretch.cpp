// Nearest-neighbour scaling shared by every drawing surface, so the screen and the tests agree.
#include "surface/StretchLines.h"

namespace surface {

void StretchNearest(const BottomUpPicture& picture, const Rect& source, const Rect& destination,
                    const PixelView& target) {
    StretchLines(picture.width, picture.height, source, destination, target,
                 [&](std::int64_t row, std::int64_t, std::int64_t) {
                     return picture.bits + static_cast<std::size_t>(row) * picture.stride;
                 });
}

}  // namespace surface
