// Draws a picture into a frame's area as a viewport shows it.
#pragma once

#include "surface/DrawingSurface.h"
#include "surface/PackedPicture.h"
#include "view/Viewport.h"

namespace view {

// Draws picture into the destination rectangle of target, clipped to target:
// - Fit: as StretchNearest from the whole picture, pixel for pixel;
// - Fit, smooth: the same stretch, each screen pixel the mean of the picture pixels it covers,
//   weighted by the area covered and rounded to nearest;
// - Fit, keep shape (smooth or not): as the fit above into the picture's FitArea, background
//   around it;
// - k:1: each picture pixel an exact k x k block, background where the picture does not reach.
// The viewport is used as given; the caller clamps it.
void DrawViewport(const surface::BottomUpPicture& picture, const Viewport& viewport,
                  const surface::Rect& destination, const surface::PixelView& target,
                  surface::Pixel background);
// The same for a picture kept packed: the same pixels as its unpacked stored rows would draw.
void DrawViewport(const surface::PackedPicture& picture, const Viewport& viewport,
                  const surface::Rect& destination, const surface::PixelView& target,
                  surface::Pixel background);

}  // namespace view
