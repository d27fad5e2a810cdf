// The dialog template: the method buttons from the method table, then the other controls, in tab
// order.
#include "resources/QuenbyDialog.h"

#include <algorithm>
#include <vector>

#include "pipeline/MethodCodes.h"

namespace resources {
namespace {

using ui::dialog::ControlKind;
using ui::dialog::ControlTemplate;
using enum ui::dialog::ControlStyle;

// Every method button is 60 x 16 dialog units.
constexpr int kButtonWidth = 60, kButtonHeight = 16;

// Enter runs this one unless another push button has the focus.
constexpr int kDefaultMethodCode = 16;

// Collects the buttons in table order, then puts each at the index its tabOrder names. The
// tabOrder values of the rows with a button must therefore run from 0 to n-1 without repeats: at()
// throws on a value outside that range, and a duplicate overwrites one button and leaves another
// slot with id 0.
std::vector<MethodButton> ButtonsInTabOrder() {
    std::vector<MethodButton> buttons;
    std::vector<int> order;
    for (const pipeline::MethodInfo& method : pipeline::Methods()) {
        const pipeline::DialogButtonPlace& place = method.button;
        // Id 0 marks a method without a button, the same value MethodButtonId returns for none.
        if (place.id == 0) continue;
        buttons.push_back({place.id, method.code, {place.x, place.y, kButtonWidth, kButtonHeight}});
        order.push_back(place.tabOrder);
    }
    std::vector<MethodButton> sorted(buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i)
        sorted.at(static_cast<std::size_t>(order[i])) = buttons[i];
    return sorted;
}

// Built on the first call and kept to the end of the program, so the spans and pointers handed out
// below stay valid.
const std::vector<MethodButton>& Buttons() {
    static const std::vector<MethodButton> buttons = ButtonsInTabOrder();
    return buttons;
}

std::string_view CaptionOf(int code) {
    const pipeline::MethodInfo* method = pipeline::FindMethod(code);
    return method ? method->caption : std::string_view{};
}

std::vector<ControlTemplate> Controls() {
    std::vector<ControlTemplate> controls;
    for (const MethodButton& b : Buttons())
        controls.push_back({b.id, ControlKind::kPushButton, CaptionOf(b.code), b.rect,
                            b.code == kDefaultMethodCode ? kTabStop | kDefaultButton : kTabStop});
    // The order here is the tab order, so a label must stay directly before its field. Each spin
    // covers the right end of its field: 692 + 34 and 716 + 10 both end at 726.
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

// Members are initialised in the order they are declared, so controls must stay above dialog,
// which is built from it.
struct Template {
    std::vector<ControlTemplate> controls = Controls();
    ui::dialog::DialogTemplate dialog{"Quenby", {0, 0, 733, 288}, controls};
};

}  // namespace

std::span<const MethodButton> MethodButtons() {
    return Buttons();
}

// The pointer leads into the shared list: callers neither free it nor lose it later.
const MethodButton* FindMethodButton(int id) {
    const auto it = std::find_if(Buttons().begin(), Buttons().end(),
                                 [id](const MethodButton& b) { return b.id == id; });
    return it == Buttons().end() ? nullptr : &*it;
}

// Reads the method table directly; an unknown code and a method without a button both give 0.
int MethodButtonId(int code) {
    const pipeline::MethodInfo* method = pipeline::FindMethod(code);
    return method ? method->button.id : 0;
}

// The template is built once and returned by reference, so its controls live as long as the dialog
// that was made from them.
const ui::dialog::DialogTemplate& QuenbyDialogTemplate() {
    static const Template built;
    return built.dialog;
}

}  // namespace resources
