// Dialog units to pixels.
#include "platform/dialog/DialogTemplate.h"

namespace platform {
namespace {

std::int32_t Scale(std::int32_t value, std::int32_t numerator, std::int32_t denominator) {
    const std::int64_t product = std::int64_t{value} * numerator;
    const std::int64_t half = denominator / 2;
    return static_cast<std::int32_t>(product >= 0 ? (product + half) / denominator
                                                  : (product - half) / denominator);
}

}  // namespace

BaseUnits BaseUnitsFromFont(std::int32_t alphabetWidth, std::int32_t height) {
    return {Scale(alphabetWidth, 1, 52), height};
}

Rect MapDialogRect(const DialogRect& rect, BaseUnits units) {
    // Corners are mapped, not sizes, so controls that touch in dialog units touch on screen.
    const std::int32_t left = Scale(rect.x, units.x, 4);
    const std::int32_t top = Scale(rect.y, units.y, 8);
    return {left, top, Scale(rect.x + rect.width, units.x, 4) - left,
            Scale(rect.y + rect.height, units.y, 8) - top};
}

}  // namespace platform
