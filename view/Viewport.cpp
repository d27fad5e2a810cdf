// Viewport arithmetic in 64 bits: enlarged sizes of 32-bit pictures at 16:1 exceed 32 bits.
#include "view/Viewport.h"

#include <algorithm>

namespace view {
namespace {

// Converts between points of a frame and pixels of its picture, and works out new viewports for
// zooming and panning. The functions keep no state: each takes a viewport by reference and returns
// a value. ZoomTo finds the old fit area, moves each axis with ZoomAxis and ends in Clamped, as
// PanBy does after its shift. A BlockSize of 0 marks a fit, where left and top are not used.
// FloorDiv rounds down, so positions left of or above the picture give negative pixels.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

bool Empty(surface::Size size) {
    return size.width <= 0 || size.height <= 0;
}

// One axis of the clamp: the enlarged picture spans [0, extent), the area [position, + frame).
std::int64_t ClampAxis(std::int64_t position, std::int64_t extent, std::int64_t frame) {
    // With extent 40 and frame 10 the position runs from -9, where the last screen pixel shows the
    // first enlarged one, to 39, where the first shows the last. Both lengths must be at least 1,
    // or the bounds could cross.
    return std::clamp<std::int64_t>(position, -(frame - 1), extent - 1);
}

// One axis of a zoom: the new position that keeps the picture point under screen pixel `at`.
// At a fit the point is at (2 a + 1) / (2 fit) of the picture's length, a being `at` within the
// fit area [offset, offset + fit) and pinned into it; at k:1 it is at (position + at + 1/2) / k.
// Both are reduced to a picture pixel and the fraction within it.
std::int64_t ZoomAxis(const Viewport& from, std::int64_t position, std::int64_t length,
                      std::int64_t offset, std::int64_t frame, std::int64_t at, int toBlock) {
    std::int64_t pixel;
    std::int64_t within;  // the new block's screen pixel that holds the point
    const int fromBlock = BlockSize(from.zoom);
    if (fromBlock == 0) {
        // A point in the letterbox margin zooms about the nearest edge of the picture.
        const std::int64_t a = std::clamp<std::int64_t>(at - offset, 0, frame - 1);
        // Doubled so that the pixel's centre stays a whole number. With length 100, a fit of 40
        // and a = 10, scaled is 2100: pixel 26, remainder 20, and at 4:1 within is 20 * 4 / 80 =
        // 1.
        const std::int64_t scaled = (2 * a + 1) * length;
        pixel = scaled / (2 * frame);
        within = (scaled % (2 * frame)) * toBlock / (2 * frame);
    } else {
        const std::int64_t enlarged = position + at;
        pixel = FloorDiv(enlarged, fromBlock);
        // From 2:1 to 4:1 with enlarged 7: pixel 3, second half of its block, so within is 3 * 4 /
        // 4 = 3.
        within = (2 * (enlarged - pixel * fromBlock) + 1) * toBlock / (2 * fromBlock);
    }
    return pixel * toBlock + within - at;
}

}  // namespace

surface::Rect FitArea(Zoom zoom, surface::Size picture, surface::Size frame) {
    if (Empty(picture) || Empty(frame)) return {};
    if (!KeepsShape(zoom)) return {0, 0, frame.width, frame.height};
    const std::int64_t pw = picture.width, ph = picture.height;
    const std::int64_t fw = frame.width, fh = frame.height;
    std::int64_t w = fw, h = fh;
    // Compares fw / pw with fh / ph without dividing, to find the side that limits the size. A 400
    // x 300 picture in a 200 x 200 frame is limited by width: h = (60000 + 200) / 400 = 150,
    // placed at y = 25.
    if (fw * ph <= fh * pw)
        h = std::clamp<std::int64_t>((ph * fw + pw / 2) / pw, 1, fh);
    else
        w = std::clamp<std::int64_t>((pw * fh + ph / 2) / ph, 1, fw);
    return {static_cast<std::int32_t>((fw - w) / 2), static_cast<std::int32_t>((fh - h) / 2),
            static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
}

Viewport Clamped(const Viewport& viewport, surface::Size picture, surface::Size frame) {
    const int block = BlockSize(viewport.zoom);
    // At a fit the position is left as it is, so it survives until the next zoom.
    if (block == 0 || Empty(picture) || Empty(frame)) return viewport;
    Viewport result = viewport;
    // Widened before the multiplication, which could overflow 32 bits.
    result.left = ClampAxis(viewport.left, std::int64_t{picture.width} * block, frame.width);
    result.top = ClampAxis(viewport.top, std::int64_t{picture.height} * block, frame.height);
    return result;
}

surface::Rect SourceRect(const Viewport& viewport, surface::Size picture, surface::Size frame) {
    const int block = BlockSize(viewport.zoom);
    if (block == 0) return {0, 0, picture.width, picture.height};
    if (Empty(picture) || Empty(frame)) return {};
    const auto span = [block](std::int64_t position, std::int64_t frameLength,
                              std::int64_t length) {
        const std::int64_t first = std::clamp<std::int64_t>(FloorDiv(position, block), 0, length);
        // Rounds the end up so that a partly shown pixel counts. With block 4, position 6 and
        // frame length 10, first is 1 and end is 19 / 4 = 4: pixels 1 to 3.
        const std::int64_t end = std::clamp<std::int64_t>(
            FloorDiv(position + frameLength + block - 1, block), 0, length);
        return std::pair{first, end};
    };
    const auto [x0, x1] = span(viewport.left, frame.width, picture.width);
    const auto [y0, y1] = span(viewport.top, frame.height, picture.height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0),
            static_cast<std::int32_t>(x1 - x0), static_cast<std::int32_t>(y1 - y0)};
}

std::optional<Point> PixelAt(const Viewport& viewport, surface::Size picture, surface::Size frame,
                             Point at) {
    if (Empty(picture) || Empty(frame)) return std::nullopt;
    if (at.x < 0 || at.y < 0 || at.x >= frame.width || at.y >= frame.height) return std::nullopt;
    const int block = BlockSize(viewport.zoom);
    std::int64_t x, y;
    if (block == 0) {
        // As the nearest-neighbour stretch samples.
        const surface::Rect fit = FitArea(viewport.zoom, picture, frame);
        const std::int64_t ax = at.x - fit.x, ay = at.y - fit.y;
        if (ax < 0 || ay < 0 || ax >= fit.width || ay >= fit.height) return std::nullopt;
        // Samples at the pixel's centre: 5 picture pixels in a fit of 2 give pixels 1 and 3.
        x = (2 * ax + 1) * picture.width / (2 * std::int64_t{fit.width});
        y = (2 * ay + 1) * picture.height / (2 * std::int64_t{fit.height});
    } else {
        x = FloorDiv(viewport.left + at.x, block);
        y = FloorDiv(viewport.top + at.y, block);
    }
    // At k:1 the point may be on the background beside the picture.
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return std::nullopt;
    return Point{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

Viewport ZoomTo(const Viewport& viewport, Zoom zoom, surface::Size picture, surface::Size frame,
                Point at) {
    Viewport result = viewport;
    result.zoom = zoom;
    if (IsFit(zoom)) {
        // Remembered so that a later return from k:1 can use this fit.
        result.fit = zoom;
        return result;
    }
    if (Empty(picture) || Empty(frame)) return result;
    const int block = BlockSize(zoom);
    // The area of the old level, not the new one; ZoomAxis uses it only when leaving a fit.
    const surface::Rect fit = FitArea(viewport.zoom, picture, frame);
    result.left = ZoomAxis(viewport, viewport.left, picture.width, fit.x, fit.width, at.x, block);
    result.top = ZoomAxis(viewport, viewport.top, picture.height, fit.y, fit.height, at.y, block);
    return Clamped(result, picture, frame);
}

Viewport PanBy(const Viewport& viewport, std::int32_t dx, std::int32_t dy, surface::Size picture,
               surface::Size frame) {
    if (IsFit(viewport.zoom)) return viewport;
    Viewport result = viewport;
    // Dragging right moves the picture right, so the area's left edge shows an earlier enlarged
    // pixel.
    result.left -= dx;
    result.top -= dy;
    return Clamped(result, picture, frame);
}

}  // namespace view
