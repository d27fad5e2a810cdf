// The dialog template: the method buttons from their table, then the other controls, in tab order.
#include "resources/QuenbyDialog.h"

#include <algorithm>
#include <vector>

#include "pipeline/MethodCodes.h"

namespace resources {
namespace {

using platform::ControlKind;
using platform::ControlTemplate;
using enum platform::ControlStyle;

// Each code must be known to pipeline::FindMethod, or its button gets an empty caption. Ids must
// be unique, because FindMethodButton stops at the first match. The two columns start at 605 and
// 666 with buttons 60 wide, which leaves one unit between them.
constexpr MethodButton kMethodButtons[] = {
    {kQuenbyFsButton, 30, {605, 7, 60, 16}},
    {kQuenbySierraButton, 31, {605, 23, 60, 16}},
    {kQuenbySierraLiteButton, 32, {605, 39, 60, 16}},
    {kQuenby16x16Button, 16, {666, 7, 60, 16}},
    {kQuenby8x8Button, 8, {666, 23, 60, 16}},
    {kQuenby4x4Button, 4, {666, 39, 60, 16}},
    {kQuenby3x3Button, 3, {666, 55, 60, 16}},
    {kQuenby2x2Button, 2, {666, 71, 60, 16}},
    {kFsRgb3BitButton, 201, {605, 93, 60, 16}},
    {kFsRgb6BitButton, 202, {605, 110, 60, 16}},
    {kFsRgb9BitButton, 203, {605, 127, 60, 16}},
    {kFsRgb12BitButton, 204, {605, 144, 60, 16}},
    {kFsRgb15BitButton, 205, {605, 161, 60, 16}},
    {kFsRgb18BitButton, 206, {605, 178, 60, 16}},
    {kBayerRgb3BitButton, 101, {666, 93, 60, 16}},
    {kBayerRgb6BitButton, 102, {666, 110, 60, 16}},
    {kBayerRgb9BitButton, 103, {666, 127, 60, 16}},
    {kBayerRgb12BitButton, 104, {666, 144, 60, 16}},
    {kBayerRgb15BitButton, 105, {666, 161, 60, 16}},
    {kBayerRgb18BitButton, 106, {666, 178, 60, 16}},
};

// Enter runs this one unless another push button has the focus.
constexpr int kDefaultMethodButton = kQuenby16x16Button;

// An unknown code gives an empty caption instead of an error, so a wrong code in a table shows up
// only as a blank control.
std::string_view CaptionOf(int code) {
    const pipeline::MethodInfo* method = pipeline::FindMethod(code);
    return method ? method->caption : std::string_view{};
}

std::vector<ControlTemplate> Controls() {
    std::vector<ControlTemplate> controls;
    // The default style depends on the id, so moving a row changes the tab order but not the
    // button that Enter runs.
    for (const MethodButton& b : kMethodButtons)
        controls.push_back({b.id, ControlKind::kPushButton, CaptionOf(b.code), b.rect,
                            b.id == kDefaultMethodButton ? kTabStop | kDefaultButton : kTabStop});
    // Each spin lies inside the right end of its field: 692 + 34 and 716 + 10 both end at 726.
    // Move or resize the two together. The labels share the id -1, so they cannot be told apart by
    // id.
    const ControlTemplate rest[] = {
        {-1, ControlKind::kLabel, CaptionOf(100), {605, 203, 83, 8}, kAlignRight | kGroup},
        {kBayerField, ControlKind::kEdit, "", {692, 201, 34, 14}, kAlignRight | kTabStop},
        {kBayerSpin, ControlKind::kSpin, "", {716, 201, 10, 14}, kNoStyle},
        {-1, ControlKind::kLabel, CaptionOf(200), {605, 221, 83, 8}, kAlignRight | kGroup},
        {kFsField, ControlKind::kEdit, "", {692, 219, 34, 14}, kAlignRight | kTabStop},
        {kFsSpin, ControlKind::kSpin, "", {716, 219, 10, 14}, kNoStyle},
        {-1, ControlKind::kLabel, CaptionOf(300), {605, 238, 83, 8}, kAlignRight | kGroup},
        {kSierraField, ControlKind::kEdit, "", {692, 236, 34, 14}, kAlignRight | kTabStop},
        {kSierraSpin, ControlKind::kSpin, "", {716, 236, 10, 14}, kNoStyle},
        {kGrayscaleBox, ControlKind::kCheckBox, "Grayscale", {605, 251, 121, 10}, kTabStop},
        {kExitButton, ControlKind::kPushButton, "Exit", {676, 265, 50, 16}, kTabStop},
        {kLeftFrame, ControlKind::kFrame, "", {6, 7, 295, 258}, kNoStyle},
        {kRightFrame, ControlKind::kFrame, "", {306, 5, 295, 258}, kNoStyle},
    };
    controls.insert(controls.end(), std::begin(rest), std::end(rest));
    return controls;
}

struct Template {
    // Members are initialised in the order they are declared, and the dialog's initialiser reads
    // this list. It must stay above the dialog, which would otherwise be built from a vector that
    // does not exist yet.
    std::vector<ControlTemplate> controls = Controls();
    platform::DialogTemplate dialog{"Quenby", {0, 0, 733, 288}, controls};
};

}  // namespace

// The span refers to the constant table itself, so it stays valid for the whole run.
std::span<const MethodButton> MethodButtons() {
    return kMethodButtons;
}

// The result points into the constant table: callers must not free it and may keep it.
const MethodButton* FindMethodButton(int id) {
    const auto it = std::find_if(std::begin(kMethodButtons), std::end(kMethodButtons),
                                 [id](const MethodButton& b) { return b.id == id; });
    return it == std::end(kMethodButtons) ? nullptr : &*it;
}

const platform::DialogTemplate& QuenbyDialogTemplate() {
    // Built on the first call, exactly once even when threads race for it. Later calls return the
    // same object.
    static const Template built;
    return built.dialog;
}

}  // namespace resources
