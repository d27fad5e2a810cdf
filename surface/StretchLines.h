// The nearest-neighbour stretch over any source of lines, so that a packed picture draws exactly
// as stored rows do.
#pragma once

#include <cstdint>

#include "surface/DrawingSurface.h"

namespace surface {

// StretchNearest of a width x height picture whose stored row r (the bottom line 0) is
// lineAt(r, first, end): blue, green, red a pixel, valid for the pixels first up to end.
template <typename LineAt>
void StretchLines(std::int32_t width, std::int32_t height, const Rect& source,
                  const Rect& destination, const PixelView& target, LineAt lineAt) {
    if (source.width <= 0 || source.height <= 0 || destination.width <= 0 ||
        destination.height <= 0)
        return;
    const auto [left, top, right, bottom] = ClipTo(destination, target.width, target.height);
    if (right <= left) return;
    const auto columnOf = [&](std::int64_t x) {
        const std::int64_t dx = x - destination.x;
        return std::int64_t{source.x} +
               (2 * dx + 1) * source.width / (2 * std::int64_t{destination.width});
    };
    const std::int64_t first = std::max<std::int64_t>(0, columnOf(left));
    const std::int64_t end = std::min<std::int64_t>(width, columnOf(right - 1) + 1);
    for (std::int64_t y = top; y < bottom; ++y) {
        // dy < destination.height and source.height < 2^31, so the products fit in 64 bits.
        const std::int64_t dy = y - destination.y;
        const std::int64_t fromTop =
            (2 * dy + 1) * source.height / (2 * std::int64_t{destination.height});
        const std::int64_t row = std::int64_t{source.y} + source.height - 1 - fromTop;
        if (row < 0 || row >= height) continue;
        const std::uint8_t* line = lineAt(row, first, end);
        Pixel* out = target.pixels + y * target.stride;
        for (std::int64_t x = left; x < right; ++x) {
            const std::int64_t column = columnOf(x);
            if (column < 0 || column >= width) continue;
            const std::uint8_t* p = line + 3 * column;
            out[x] = 0xFF000000u | (Pixel{p[2]} << 16) | (Pixel{p[1]} << 8) | Pixel{p[0]};
        }
    }
}

}  // namespace surface
