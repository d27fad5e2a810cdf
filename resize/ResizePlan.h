// Where a picture goes in a device's frame: the part of it taken, the size it is scaled to, and
// where that lies in the frame. Every side is a whole number of pixels, rounded as the README's
// resize section says, so the plan is the same on every machine.
#pragma once

#include <cstdint>

namespace resize {

enum class Fit {
    kFit,      // the whole picture, as large as fits, centred on the background (letterbox)
    kFill,     // the frame covered: the picture's centre part of the frame's shape, scaled to it
    kStretch,  // the whole picture scaled to the frame, its shape not kept
};

struct Frame {
    std::int32_t width = 0, height = 0;  // both at least 1
    Fit fit = Fit::kFit;
};

struct Rect {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
};

struct Plan {
    Rect taken;   // of the source picture
    Rect placed;  // in the frame: the taken part scaled to placed's size
    std::int32_t frameWidth = 0, frameHeight = 0;
};

// The plan for a width × height picture (both at least 1) in frame.
Plan PlanFor(std::int32_t width, std::int32_t height, const Frame& frame);

// Where the fit leaves the frame uncovered: white, the paper of a print or an e-ink panel.
inline constexpr std::uint8_t kBackground = 255;

}  // namespace resize
