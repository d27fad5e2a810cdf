// A dialog template as data: caption, size and controls in dialog units, in tab order.
//
// Dialog units follow the dialog's font, so a layout grows with the user's font size and
// screen density: a horizontal unit is a quarter of the font's average character width, a
// vertical unit an eighth of its height.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "surface/Geometry.h"

namespace ui::dialog {

enum class ControlKind {
    kPushButton,
    kCheckBox,  // toggles itself when clicked
    kLabel,
    kEdit,
    kSpin,   // an up-down control; SetBuddy attaches it to a field
    kFrame,  // a rectangle outlined in the window-frame colour, drawn into by the program
};

// Style flags of a control.
enum ControlStyle : unsigned {
    kNoStyle = 0,
    kTabStop = 1u << 0,
    kDefaultButton = 1u << 1,  // Enter activates it unless another push button has the focus
    kGroup = 1u << 2,          // starts a group of controls
    kAlignRight = 1u << 3,     // text flush right (labels and fields)
};

// A rectangle in dialog units.
struct DialogRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct ControlTemplate {
    int id;  // -1 for controls nobody addresses
    ControlKind kind;
    std::string_view caption;
    DialogRect rect;
    unsigned style;
};

struct DialogTemplate {
    std::string_view caption;
    DialogRect rect;  // the client area; position 0, 0 means centred on the screen
    std::span<const ControlTemplate> controls;  // in tab order
};

// Pixels per 4 horizontal and per 8 vertical dialog units.
struct BaseUnits {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// From the width of the 52 letters "A".."Z" "a".."z" in the dialog font (the average character
// width is their rounded mean) and the font's height, both in pixels.
BaseUnits BaseUnitsFromFont(std::int32_t alphabetWidth, std::int32_t height);

// Dialog units to pixels: the origin and the size each rounded to the nearest pixel (halves away
// from zero), so equal sizes in dialog units stay equal in pixels.
surface::Rect MapDialogRect(const DialogRect& rect, BaseUnits units);

}  // namespace ui::dialog
