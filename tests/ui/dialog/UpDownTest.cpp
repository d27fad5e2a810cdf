// The spin's step and its growth while held.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ui/dialog/Dialog.h"
#include "ui/dialog/MemoryDialogWindow.h"
#include "ui/dialog/UpDown.h"

namespace {

using namespace std::chrono_literals;

// Covers the spin control in two parts: the step that AcceleratedChange gives for a holding time,
// and what one step does to the field beside it. For the second, SpinOnlyDialog stands between a
// MemoryDialogWindow and the test, recording each notification and allowing or refusing the
// change.
TEST(UpDownTest, StepGrowsWhileHeld) {
    const struct {
        std::chrono::milliseconds held;
        std::int32_t change;
    } cases[] = {{0ms, 1}, {1999ms, 1}, {2s, 5}, {4999ms, 5}, {5s, 20}, {60s, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held.count());
        EXPECT_EQ(ui::dialog::AcceleratedChange(c.held), c.change);
    }
}

// A dialog with one spin on one field that records what the spin told it and can refuse.
class SpinOnlyDialog : public ui::dialog::Dialog {
public:
    explicit SpinOnlyDialog(const ui::dialog::DialogTemplate& t) : ui::dialog::Dialog(t) {}
    // Records the notification before answering, so a refused step is seen as well. A non-zero
    // result refuses the change.
    void OnDeltapos(const ui::dialog::UpDownNotification& n, int* pResult) override {
        seen.push_back(n);
        *pResult = refuse ? 1 : 0;
    }
    std::vector<ui::dialog::UpDownNotification> seen;
    bool refuse = false;
};

TEST(UpDownTest, TakesTheFieldsNumberNotifiesFirstAndWritesOnlyWhenItMoved) {
    constexpr ui::dialog::ControlTemplate controls[] = {
        {10, ui::dialog::ControlKind::kEdit, "", {0, 0, 30, 14}, ui::dialog::kTabStop},
        {11, ui::dialog::ControlKind::kSpin, "", {30, 0, 10, 14}, ui::dialog::kNoStyle},
    };
    const ui::dialog::DialogTemplate t{"spin", {0, 0, 50, 20}, controls};
    const struct {
        const char* name;
        std::string text;
        std::int32_t change;
        bool refuse;
        std::int32_t position;  // told to the dialog
        std::string after;
    } cases[] = {
        {"Up", "5", +1, false, 5, "6"},
        {"Down", "5", -1, false, 5, "4"},
        {"Refused", "5", +1, true, 5, "5"},
        {"StopsAtTheTop", "256", +1, false, 256, "256"},
        {"StopsAtTheBottom", "1", -1, false, 1, "1"},
        {"NoWrapOnALargeStep", "250", +20, false, 250, "256"},
        {"PositionCutIntoTheRange", "300", -1, false, 256, "255"},
        {"TrailingTextIgnored", "7 levels", +1, false, 7, "8"},
        // The position kept from the last step (none yet: the lower bound).
        {"FieldWithoutANumber", "abc", +1, false, 1, "2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog and window for each case, because the spin keeps its last position; the
        // case without a number depends on there being none yet.
        SpinOnlyDialog dialog(t);
        ui::dialog::MemoryDialogWindow window(t);
        window.Open(dialog);
        // Ties spin 11 to field 10; the range set next, 1 to 256, is what the table's limits rest
        // on.
        window.SetBuddy(11, 10);
        window.SetRange(11, 1, 256);
        dialog.refuse = c.refuse;
        // The text must be in the field before the step, since the position is taken from it:
        // "300" is cut to 256, and one step down then gives 255.
        window.Type(10, c.text);
        window.StepSpin(11, c.change);
        // Stops here unless there was exactly one notification, as the next lines index the first.
        ASSERT_EQ(dialog.seen.size(), 1u);
        EXPECT_EQ(dialog.seen[0].spinId, 11);
        EXPECT_EQ(dialog.seen[0].iPos, c.position);
        // The dialog is told the change asked for, not the one that fits: 250 with +20 reports 20,
        // though the field ends at 256.
        EXPECT_EQ(dialog.seen[0].iDelta, c.change);
        EXPECT_EQ(window.Text(10), c.after);
    }
}

}  // namespace
