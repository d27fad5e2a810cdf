// Rectangles and sizes in pixels, with the origin at the top-left and y growing downwards.
#pragma once

#include <algorithm>
#include <cstdint>

namespace surface {

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The part of area that lies inside a width × height surface, as half-open bounds in 64 bits so
// that no edge of a 32-bit rectangle overflows; empty when right <= left or bottom <= top.
struct Span2D {
    std::int64_t left, top, right, bottom;
};

inline Span2D ClipTo(const Rect& area, std::int64_t width, std::int64_t height) {
    return {std::max<std::int64_t>(area.x, 0), std::max<std::int64_t>(area.y, 0),
            std::min<std::int64_t>(std::int64_t{area.x} + area.width, width),
            std::min<std::int64_t>(std::int64_t{area.y} + area.height, height)};
}

}  // namespace surface
