// The resources of the dialog: control ids, the method buttons, the icon and the dialog template.
#pragma once

#include <span>

#include "ui/dialog/DialogTemplate.h"

namespace resources {

inline constexpr int kMainIcon = 128;

// Method buttons.
inline constexpr int kQuenbyFsButton = 1013;
inline constexpr int kQuenbySierraButton = 1021;
inline constexpr int kQuenbySierraLiteButton = 1022;
inline constexpr int kQuenby16x16Button = 1006;
inline constexpr int kQuenby8x8Button = 1002;
inline constexpr int kQuenby4x4Button = 1003;
inline constexpr int kQuenby3x3Button = 1004;
inline constexpr int kQuenby2x2Button = 1005;
inline constexpr int kFsRgb3BitButton = 1014;
inline constexpr int kFsRgb6BitButton = 1015;
inline constexpr int kFsRgb9BitButton = 1016;
inline constexpr int kFsRgb12BitButton = 1017;
inline constexpr int kFsRgb15BitButton = 1018;
inline constexpr int kFsRgb18BitButton = 1019;
inline constexpr int kBayerRgb3BitButton = 1007;
inline constexpr int kBayerRgb6BitButton = 1008;
inline constexpr int kBayerRgb9BitButton = 1009;
inline constexpr int kBayerRgb12BitButton = 1010;
inline constexpr int kBayerRgb15BitButton = 1011;
inline constexpr int kBayerRgb18BitButton = 1012;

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

// A button that runs one method. Its caption is the method's caption in the method table.
struct MethodButton {
    int id;
    int code;
    platform::DialogRect rect;
};

// The method buttons in tab order, the first controls of the template.
std::span<const MethodButton> MethodButtons();

// The button of an id; null when the id is no method button.
const MethodButton* FindMethodButton(int id);

// The dialog "Quenby", 733 x 288 dialog units.
const platform::DialogTemplate& QuenbyDialogTemplate();

}  // namespace resources
