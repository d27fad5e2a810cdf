// Dialog units to pixels.
#include <gtest/gtest.h>

#include "ui/dialog/DialogTemplate.h"

namespace {

// Checks the conversion from dialog units to pixels, first against worked rectangles and then for
// sizes that must not depend on position. A horizontal unit is a quarter of the base width and a
// vertical one an eighth of the base height, so with 6 by 13 the factors are 1.5 and 1.625.
TEST(DialogUnitsTest, MapsFromTheFontsAverageWidthAndHeight) {
    // An 8-point shell font at 96 dpi: 52 letters 312 pixels wide, 13 high.
    const ui::dialog::BaseUnits units = ui::dialog::BaseUnitsFromFont(312, 13);
    EXPECT_EQ(units.x, 6);
    EXPECT_EQ(units.y, 13);
    const struct {
        const char* name;
        ui::dialog::DialogRect rect;
        surface::Rect pixels;
    } cases[] = {
        {"Dialog", {0, 0, 733, 288}, {0, 0, 1100, 468}},  // 1099.5 rounds up
        {"RightFrame", {306, 5, 295, 258}, {459, 8, 443, 419}},
        {"LeftFrame", {6, 7, 295, 258}, {9, 11, 443, 419}},  // the bottom corner rounds up
        {"NeighbourButtonsTouch", {605, 23, 60, 16}, {908, 37, 90, 26}},  // 605 * 1.5 = 907.5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::dialog::MapDialogRect(c.rect, units), c.pixels);
    }
    // The upper button starts at 7 * 1.625 = 11.375, so 11, and is 26 high; it ends at 37, where
    // the lower one starts.
    const surface::Rect above = ui::dialog::MapDialogRect({605, 7, 60, 16}, units);
    const surface::Rect below = ui::dialog::MapDialogRect({605, 23, 60, 16}, units);
    EXPECT_EQ(above.y + above.height, below.y);
}

TEST(DialogUnitsTest, EqualSizesStayEqualWhereverTheyStart) {
    const ui::dialog::BaseUnits fonts[] = {{6, 13}, {7, 15}, {8, 17}, {5, 11}, {9, 19}};
    for (const ui::dialog::BaseUnits units : fonts) {
        SCOPED_TRACE(testing::Message() << units.x << " x " << units.y);
        const surface::Rect atZero = ui::dialog::MapDialogRect({0, 0, 295, 258}, units);
        // Starts 1 to 15 cover each remainder by 4 and by 8. Subtracting rounded corners would
        // fail: at 1 with base width 6, 444 - 2 gives 442, not 443.
        for (std::int32_t at = 1; at < 16; ++at) {
            const surface::Rect moved = ui::dialog::MapDialogRect({at, at, 295, 258}, units);
            ASSERT_EQ(moved.width, atZero.width) << at;
            ASSERT_EQ(moved.height, atZero.height) << at;
        }
    }
}

}  // namespace
