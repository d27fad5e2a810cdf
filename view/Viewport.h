// Where the frames look into their pictures. Every frame shows its picture through one shared
// Viewport, so a screen point is the same picture pixel in each.
//
// Sizes: picture is the picture in pixels; frame is the area of a frame the picture is drawn
// into. Points are in that area's pixels from its top-left; picture pixels count from the
// picture's top row. At a fit the picture is stretched to its fit area (FitArea), independently
// in x and y, and a screen pixel shows the picture pixel under its centre. At k:1 the picture is
// enlarged k times and the area shows it from (left, top) on.
#pragma once

#include <cstdint>
#include <optional>

#include "surface/Geometry.h"
#include "view/Zoom.h"

namespace view {

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Viewport {
    Zoom zoom = Zoom::kFit;
    Zoom fit = Zoom::kFit;  // the fit last chosen: zooming out of 1:1 returns to it
    // At k:1, the enlarged picture's pixel at the area's top-left; negative or past the end
    // where the picture does not reach that corner.
    std::int64_t left = 0;
    std::int64_t top = 0;
    friend bool operator==(const Viewport&, const Viewport&) = default;
};

// The part of the area a fit draws the picture into: all of it, but at a fit that keeps the
// shape the largest rectangle of the picture's proportions (each side rounded to nearest, at
// least 1), centred (the odd pixel on the right and at the bottom). Empty for an empty size.
surface::Rect FitArea(Zoom zoom, surface::Size picture, surface::Size frame);

// At k:1, keeps at least one enlarged pixel in view in each direction, so a pan cannot lose the
// picture; the limits never move a pixel under a point of the area away from it (see ZoomTo).
Viewport Clamped(const Viewport& viewport, surface::Size picture, surface::Size frame);

// The picture pixels the area shows, whole or in part: the whole picture at a fit.
surface::Rect SourceRect(const Viewport& viewport, surface::Size picture, surface::Size frame);

// The picture pixel shown at a point of the area, if the point is in the area and on the picture.
std::optional<Point> PixelAt(const Viewport& viewport, surface::Size picture, surface::Size frame,
                             Point at);

// The viewport at another level with the picture point under `at` still under it: to a precision
// of a screen pixel, so the pixel shown there stays. Going to a fit, the position is kept.
Viewport ZoomTo(const Viewport& viewport, Zoom zoom, surface::Size picture, surface::Size frame,
                Point at);

// Moves the picture by (dx, dy) screen pixels, as a drag does; nothing at a fit.
Viewport PanBy(const Viewport& viewport, std::int32_t dx, std::int32_t dy, surface::Size picture,
               surface::Size frame);

}  // namespace view
