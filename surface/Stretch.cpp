// Nearest-neighbour scaling shared by every drawing surface, so the screen and the tests agree.
#include "surface/DrawingSurface.h"

namespace platform {

void StretchNearest(const BottomUpPicture& picture, const Rect& source, const Rect& destination,
                    const PixelView& target) {
    if (source.width <= 0 || source.height <= 0 || destination.width <= 0 ||
        destination.height <= 0)
        return;
    const auto [left, top, right, bottom] = ClipTo(destination, target.width, target.height);
    for (std::int64_t y = top; y < bottom; ++y) {
        // dy < destination.height and source.height < 2^31, so the products fit in 64 bits.
        const std::int64_t dy = y - destination.y;
        const std::int64_t fromTop =
            (2 * dy + 1) * source.height / (2 * std::int64_t{destination.height});
        const std::int64_t row = std::int64_t{source.y} + source.height - 1 - fromTop;
        if (row < 0 || row >= picture.height) continue;
        const std::uint8_t* line = picture.bits + static_cast<std::size_t>(row) * picture.stride;
        Pixel* out = target.pixels + y * target.stride;
        for (std::int64_t x = left; x < right; ++x) {
            const std::int64_t dx = x - destination.x;
            const std::int64_t column =
                std::int64_t{source.x} +
                (2 * dx + 1) * source.width / (2 * std::int64_t{destination.width});
            if (column < 0 || column >= picture.width) continue;
            const std::uint8_t* p = line + 3 * column;
            out[x] = 0xFF000000u | (Pixel{p[2]} << 16) | (Pixel{p[1]} << 8) | Pixel{p[0]};
        }
    }
}

}  // namespace platform
