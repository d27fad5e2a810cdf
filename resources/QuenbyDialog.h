// The resources of the dialog: control ids, the icon and dialog template 102.
#pragma once

#include "platform/dialog/DialogTemplate.h"

namespace resources {

inline constexpr int kQuenbyDialog = 102;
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
inline constexpr int kExitButton = 2;        // the cancel command
inline constexpr int kDefaultButton = 1006;  // "Quenby 16x16"

const platform::DialogTemplate& QuenbyDialogTemplate();

}  // namespace resources
