// Rectangles and sizes in pixels, with the origin at the top-left and y growing downwards.
#pragma once

#include <cstdint>

namespace platform {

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

}  // namespace platform
