// The resources of the dialog: control ids, the method buttons, the icon and the dialog template.
#pragma once

#include <span>

#include "ui/dialog/DialogTemplate.h"

namespace resources {

inline constexpr int kMainIcon = 128;

// Frames: the result on the right, the picture as loaded on the left.
inline constexpr int kRightFrame = 1000;
inline constexpr int kLeftFrame = 1001;

// Level-count fields and their spins.
inline constexpr int kSierraField = 1025;
inline constexpr int kFsField = 1026;
inline constexpr int kBayerField = 1027;
inline constexpr int kFsSpin = 1028;
inline constexpr int kBayerSpin = 1029;
inline constexpr int kSierraSpin = 1030;

inline constexpr int kGrayscaleBox = 1031;
inline constexpr int kExitButton = 2;  // the cancel command

// Commands of the frames' context menu; no control of the template has them.
inline constexpr int kOpenPictureCommand = 1040;
inline constexpr int kSaveResultCommand = 1041;

// A button that runs one method: a row of the method table that has a button, its caption the
// method's caption.
struct MethodButton {
    int id;
    int code;
    ui::dialog::DialogRect rect;
};

// The method buttons in tab order, the first controls of the template.
std::span<const MethodButton> MethodButtons();

// The button of an id; null when the id is no method button.
const MethodButton* FindMethodButton(int id);

// The id of the button of code's method; 0 when it has none.
int MethodButtonId(int code);

// The dialog "Quenby", 733 x 288 dialog units.
const ui::dialog::DialogTemplate& QuenbyDialogTemplate();

}  // namespace resources
