// Where a frame's pictures go: its client rectangle and a stretched draw of stored rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "surface/Geometry.h"

namespace surface {

// A 24-bit picture as a BMP file stores it: the bottom line first, each row stride bytes,
// pixels blue, green, red.
struct BottomUpPicture {
    const std::uint8_t* bits = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::size_t stride = 0;
};

// One pixel on a surface: 0xFFRRGGBB.
using Pixel = std::uint32_t;

// A block of surface pixels, top row first, stride counted in pixels.
struct PixelView {
    Pixel* pixels = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::ptrdiff_t stride = 0;
};

// Scales the source rectangle of picture onto the destination rectangle of target,
// independently in x and y, and copies the pixels over what was there. Source y counts from the
// picture's bottom line, as for stored rows. Sampling is nearest-neighbour (each target pixel
// takes the source pixel under its centre), so a halftone keeps its exact values on screen.
// Output is clipped to target; target pixels whose source lies outside the picture, and
// rectangles of zero or negative size, draw nothing.
void StretchNearest(const BottomUpPicture& picture, const Rect& source, const Rect& destination,
                    const PixelView& target);

// The client area of a frame. Coordinates start at its top-left corner and output is clipped to it.
class DrawingSurface {
public:
    virtual ~DrawingSurface() = default;

    virtual Rect GetClientRect() const = 0;
    // StretchNearest onto this surface.
    virtual void StretchPicture(const Rect& destination, const Rect& source,
                                const BottomUpPicture& picture) = 0;
    // Paints the rectangle in the surface's background colour.
    virtual void FillBackground(const Rect& area) = 0;
    // Writes a short text for the user inside the rectangle, wrapped to its width.
    virtual void DrawNote(const Rect& area, std::string_view text) = 0;
};

}  // namespace surface
