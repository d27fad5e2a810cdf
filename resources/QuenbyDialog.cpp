// Dialog template 102: caption "Quenby", 733 x 288 dialog units, controls in tab order.
#include "resources/QuenbyDialog.h"

namespace resources {
namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using enum platform::ControlStyle;

constexpr ControlKind kButton = ControlKind::kPushButton;

constexpr ControlTemplate kControls[] = {
    {1013, kButton, "Quenby FS", {605, 7, 60, 16}, kTabStop},
    {1021, kButton, "Quenby Sierra", {605, 23, 60, 16}, kTabStop},
    {1022, kButton, "Quenby Sierra L", {605, 39, 60, 16}, kTabStop},
    {1006, kButton, "Quenby 16x16", {666, 7, 60, 16}, kTabStop | kDefaultButton},
    {1002, kButton, "Quenby 8x8", {666, 23, 60, 16}, kTabStop},
    {1003, kButton, "Quenby 4x4", {666, 39, 60, 16}, kTabStop},
    {1004, kButton, "Quenby 3x3", {666, 55, 60, 16}, kTabStop},
    {1005, kButton, "Quenby 2x2", {666, 71, 60, 16}, kTabStop},
    {1014, kButton, "FS RGB 3bit", {605, 93, 60, 16}, kTabStop},
    {1015, kButton, "FS RGB 6bit", {605, 110, 60, 16}, kTabStop},
    {1016, kButton, "FS RGB 9bit", {605, 127, 60, 16}, kTabStop},
    {1017, kButton, "FS RGB 12bit", {605, 144, 60, 16}, kTabStop},
    {1018, kButton, "FS RGB 15bit", {605, 161, 60, 16}, kTabStop},
    {1019, kButton, "FS RGB 18bit", {605, 178, 60, 16}, kTabStop},
    {1007, kButton, "Bayer RGB 3bit", {666, 93, 60, 16}, kTabStop},
    {1008, kButton, "Bayer RGB 6bit", {666, 110, 60, 16}, kTabStop},
    {1009, kButton, "Bayer RGB 9bit", {666, 127, 60, 16}, kTabStop},
    {1010, kButton, "Bayer RGB 12bit", {666, 144, 60, 16}, kTabStop},
    {1011, kButton, "Bayer RGB 15bit", {666, 161, 60, 16}, kTabStop},
    {1012, kButton, "Bayer RGB 18bit", {666, 178, 60, 16}, kTabStop},
    {-1, ControlKind::kLabel, "Bayer RGB N", {605, 203, 83, 8}, kAlignRight | kGroup},
    {kBayerField, ControlKind::kEdit, "", {692, 201, 34, 14}, kAlignRight | kTabStop},
    {kBayerSpin, ControlKind::kSpin, "", {716, 201, 10, 14}, kNoStyle},
    {-1, ControlKind::kLabel, "FS RGB N", {605, 221, 83, 8}, kAlignRight | kGroup},
    {kFsField, ControlKind::kEdit, "", {692, 219, 34, 14}, kAlignRight | kTabStop},
    {kFsSpin, ControlKind::kSpin, "", {716, 219, 10, 14}, kNoStyle},
    {-1, ControlKind::kLabel, "Sierra RGB N", {605, 238, 83, 8}, kAlignRight | kGroup},
    {kSierraField, ControlKind::kEdit, "", {692, 236, 34, 14}, kAlignRight | kTabStop},
    {kSierraSpin, ControlKind::kSpin, "", {716, 236, 10, 14}, kNoStyle},
    {kGrayscaleBox, ControlKind::kCheckBox, "Grayscale", {605, 251, 121, 10}, kTabStop},
    {kExitButton, kButton, "Exit", {676, 265, 50, 16}, kTabStop},
    {kLeftFrame, ControlKind::kFrame, "", {6, 7, 295, 258}, kNoStyle},
    {kRightFrame, ControlKind::kFrame, "", {306, 5, 295, 258}, kNoStyle},
};

constexpr platform::DialogTemplate kTemplate{kQuenbyDialog, "Quenby", {0, 0, 733, 288}, kControls};

}  // namespace

const platform::DialogTemplate& QuenbyDialogTemplate() {
    return kTemplate;
}

}  // namespace resources
