// Dialog units to pixels.
#include "ui/dialog/DialogTemplate.h"

namespace ui::dialog {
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

surface::Rect MapDialogRect(const DialogRect& rect, BaseUnits units) {
    // Origin and size are mapped on their own, so that controls of one size in dialog units have
    // one size on screen; neighbours may then be a pixel apart or overlap by one.
    return {Scale(rect.x, units.x, 4), Scale(rect.y, units.y, 8), Scale(rect.width, units.x, 4),
            Scale(rect.height, units.y, 8)};
}

}  // namespace ui::dialog
