// The products of two sides stay below 2^62, so every sum here fits 64 bits.
#include "resize/ResizePlan.h"

#include <algorithm>

namespace resize {
namespace {

// a / b rounded to the nearest, halves up.
std::int32_t RoundedQuotient(std::uint64_t a, std::uint64_t b) {
    return static_cast<std::int32_t>(std::max<std::uint64_t>(1, (2 * a + b) / (2 * b)));
}

}  // namespace

Plan PlanFor(std::int32_t width, std::int32_t height, const Frame& frame) {
    const std::uint64_t w = static_cast<std::uint64_t>(width),
                        h = static_cast<std::uint64_t>(height);
    const std::uint64_t fw = static_cast<std::uint64_t>(frame.width),
                        fh = static_cast<std::uint64_t>(frame.height);
    // Whether the picture is at least as wide for its height as the frame.
    const bool wider = w * fh >= h * fw;
    Plan plan{{0, 0, width, height}, {0, 0, frame.width, frame.height}, frame.width, frame.height};
    switch (frame.fit) {
        case Fit::kStretch:
            break;
        case Fit::kFit:
            if (wider)
                plan.placed.height = std::min(frame.height, RoundedQuotient(h * fw, w));
            else
                plan.placed.width = std::min(frame.width, RoundedQuotient(w * fh, h));
            plan.placed.x = (frame.width - plan.placed.width) / 2;
            plan.placed.y = (frame.height - plan.placed.height) / 2;
            break;
        case Fit::kFill:
            if (wider)
                plan.taken.width = std::min(width, RoundedQuotient(h * fw, fh));
            else
                plan.taken.height = std::min(height, RoundedQuotient(w * fh, fw));
            plan.taken.x = (width - plan.taken.width) / 2;
            plan.taken.y = (height - plan.taken.height) / 2;
            break;
    }
    return plan;
}

}  // namespace resize
