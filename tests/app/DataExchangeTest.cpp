// The platform layer's rules on their own: the number scan, dialog units, the spin's step and
// its growth while held, and the nearest-neighbour stretch.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <set>
#include <string>

#include "platform/DataExchange.h"
#include "platform/DialogTemplate.h"
#include "platform/MemoryDialogWindow.h"
#include "platform/MemorySurface.h"
#include "platform/UpDown.h"
#include "tests/support/TestPictures.h"

namespace {

using namespace std::chrono_literals;

// An empty number means the scan must find no number at all, which is a different result from
// finding 0.
struct ScanCase {
    const char* name;
    std::string text;
    std::optional<std::int32_t> number;
};

// Pads the scan cases with blanks so that a digit lands on an exact character position; zero or
// fewer times gives an empty string.
std::string Repeat(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

// Blanks count towards the 63 characters. With 61 of them before "789", the 7 and 8 are characters
// 62 and 63 and the 9 falls outside, so 78 is read. Numbers beyond 32 bits end at the nearest
// limit instead of wrapping.
TEST(ScanIntTest, ReadsLikePercentDOnTheFirst63Characters) {
    const ScanCase cases[] = {
        {"TrailingLetters", "12abc", 12},
        {"LeadingBlank", " 7", 7},
        {"LeadingTabsAndNewline", "\t\n 42", 42},
        {"Plus", "+5", 5},
        {"Minus", "-5", -5},
        {"LeadingZeros", "007", 7},
        {"SecondNumberIgnored", "12 34", 12},
        {"HexIsDecimalZero", "0x1A", 0},
        {"Letters", "abc", std::nullopt},
        {"Empty", "", std::nullopt},
        {"OnlyBlanks", "   ", std::nullopt},
        {"SignAlone", "+", std::nullopt},
        {"BlankAfterSign", "- 5", std::nullopt},
        {"FullWidthDigit", "\xEF\xBC\x95", std::nullopt},  // U+FF15 is not an ASCII digit
        {"Largest", "2147483647", 2147483647},
        {"Smallest", "-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"AboveThirtyTwoBitsIsCut", "99999999999", 2147483647},
        {"BelowThirtyTwoBitsIsCut", "-99999999999", std::numeric_limits<std::int32_t>::min()},
        {"DigitIsThe63rdCharacter", Repeat(" ", 62) + "7", 7},
        {"DigitIsThe64thCharacter", Repeat(" ", 63) + "7", std::nullopt},
        {"DigitsCutAfterThe63rd", Repeat(" ", 61) + "789", 78},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are compared as optionals, so a scan that answered 0 for "abc" would fail
        // here.
        EXPECT_EQ(platform::ScanInt(c.text), c.number);
    }
}

TEST(DialogUnitsTest, MapsCornersFromTheFontsAverageWidthAndHeight) {
    // An 8-point shell font at 96 dpi: 52 letters 312 pixels wide, 13 high.
    const platform::BaseUnits units = platform::BaseUnitsFromFont(312, 13);
    // 312 pixels over 52 letters give an average width of 6; the height is taken as it is.
    EXPECT_EQ(units.x, 6);
    EXPECT_EQ(units.y, 13);
    // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
    // height, rounded to the nearest pixel with halves going up. In RightFrame, 306 * 6 / 4 = 459,
    // 5 * 13 / 8 = 8.125 becomes 8, and 295 * 6 / 4 = 442.5 becomes 443.
    const struct {
        const char* name;
        platform::DialogRect rect;
        platform::Rect pixels;
    } cases[] = {
        {"Dialog", {0, 0, 733, 288}, {0, 0, 1100, 468}},  // 1099.5 rounds up
        {"RightFrame", {306, 5, 295, 258}, {459, 8, 443, 419}},
        {"NeighbourButtonsTouch", {605, 23, 60, 16}, {908, 37, 90, 26}},  // 605 * 1.5 = 907.5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::MapDialogRect(c.rect, units), c.pixels);
    }
    // The upper button ends at unit 7 + 16 = 23, where the lower one starts. In pixels that is 11
    // + 26 = 37 for both, so rounding leaves neither a gap nor an overlap.
    const platform::Rect above = platform::MapDialogRect({605, 7, 60, 16}, units);
    const platform::Rect below = platform::MapDialogRect({605, 23, 60, 16}, units);
    EXPECT_EQ(above.y + above.height, below.y);
}

TEST(UpDownTest, StepGrowsWhileHeld) {
    // The pairs 1999ms and 2s, 4999ms and 5s pin both thresholds as inclusive; 60s shows that the
    // change stays at 20 afterwards.
    const struct {
        std::chrono::milliseconds held;
        std::int32_t change;
    } cases[] = {{0ms, 1}, {1999ms, 1}, {2s, 5}, {4999ms, 5}, {5s, 20}, {60s, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held.count());
        EXPECT_EQ(platform::AcceleratedChange(c.held), c.change);
    }
}

// A dialog with one spin on one field that records what the spin told it and can refuse.
class SpinOnlyDialog : public platform::Dialog {
public:
    explicit SpinOnlyDialog(const platform::DialogTemplate& t) : platform::Dialog(t) {}
    // Reached from StepSpin before the field is rewritten. The notification is recorded first, so
    // a refused step is seen too; a nonzero *pResult refuses it.
    void OnDeltapos(const platform::UpDownNotification& n, int* pResult) override {
        seen.push_back(n);
        *pResult = refuse ? 1 : 0;
    }
    std::vector<platform::UpDownNotification> seen;
    bool refuse = false;
};

TEST(UpDownTest, TakesTheFieldsNumberNotifiesFirstAndWritesOnlyWhenItMoved) {
    constexpr platform::ControlTemplate controls[] = {
        {10, platform::ControlKind::kEdit, "", {0, 0, 30, 14}, platform::kTabStop},
        {11, platform::ControlKind::kSpin, "", {30, 0, 10, 14}, platform::kNoStyle},
    };
    const platform::DialogTemplate t{1, "spin", {0, 0, 50, 20}, controls};
    // The position is the field's number before the step, already cut into 1..256. So 300 is
    // reported as 256 and then steps down to 255, while 250 + 20 = 270 stops at 256.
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
    // A fresh dialog and window per case keep one case's spin position out of the next;
    // FieldWithoutANumber depends on there being no earlier step.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpinOnlyDialog dialog(t);
        platform::MemoryDialogWindow window(t);
        window.Open(dialog);
        // The spin's id comes first, then its field's. The buddy and range must be set before the
        // step, which reads the field and limits the result.
        window.SetBuddy(11, 10);
        window.SetRange(11, 1, 256);
        dialog.refuse = c.refuse;
        window.Type(10, c.text);
        window.StepSpin(11, c.change);
        // One notification is due even when the step is refused or already at a limit. The
        // assertion stops the test before seen[0] could be read from an empty vector.
        ASSERT_EQ(dialog.seen.size(), 1u);
        EXPECT_EQ(dialog.seen[0].spinId, 11);
        EXPECT_EQ(dialog.seen[0].iPos, c.position);
        // The change is reported as asked for, not as applied: 250 + 20 reports 20 although the
        // field moves by 6.
        EXPECT_EQ(dialog.seen[0].iDelta, c.change);
        EXPECT_EQ(window.Text(10), c.after);
    }
}

// Passes on the vector's pointer without its size, so the caller must supply h rows of stride
// bytes and keep the vector alive and unresized while the picture is in use.
platform::BottomUpPicture Rows(const std::vector<std::uint8_t>& bottomUp, std::int32_t w,
                               std::int32_t h, std::size_t stride) {
    return {bottomUp.data(), w, h, stride};
}

// Stored rows of a work image (top-down, no fill) as a BMP keeps them: bottom line first, padded.
struct Stored {
    explicit Stored(const testing_support::WorkImage& work)
        : width(work.width), height(work.height) {
        // Rounds the row up to a multiple of four bytes: width 5 needs 15 and gets 16, width 7
        // needs 21 and gets 24, width 4 fits exactly in 12.
        stride = (3 * static_cast<std::size_t>(width) + 3) / 4 * 4;
        // The fill bytes keep this nonzero value, so reading them as pixels would not pass for
        // black.
        bytes.assign(stride * static_cast<std::size_t>(height), 0xA5);
        // Line y goes to stored row height - 1 - y, so in a picture of 3 lines the top one is
        // stored last.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const testing_support::Bgr p = work.At(x, y);
                std::uint8_t* out =
                    bytes.data() + stride * static_cast<std::size_t>(height - 1 - y) + 3 * x;
                out[0] = p.b, out[1] = p.g, out[2] = p.r;
            }
    }
    // The picture refers to this object's bytes, so the Stored must outlive it.
    platform::BottomUpPicture Picture() const { return Rows(bytes, width, height, stride); }
    std::int32_t width, height;
    std::size_t stride;
    std::vector<std::uint8_t> bytes;
};

// Opaque alpha in the top byte, then red, green and blue: r 1, g 2, b 3 gives 0xFF010203. Widening
// before the shifts keeps them in the pixel's own type.
platform::Pixel PixelOf(testing_support::Bgr p) {
    return 0xFF000000u | (platform::Pixel{p.r} << 16) | (platform::Pixel{p.g} << 8) | p.b;
}

TEST(StretchTest, WholePictureScalesEachDirectionByItsOwnFactorWithoutBlending) {
    const testing_support::WorkImage work = testing_support::Awkward(5, 3);
    const Stored stored(work);
    // In ReducedInX a target pixel spans 2.5 columns, so the centres lie at 1.25 and 3.75 and show
    // columns 1 and 3, which is 2 * x + 1.
    const struct {
        const char* name;
        platform::Size target;
        // Source column and row (top-down) that target pixel (x, y) shows.
        std::int32_t (*column)(std::int32_t x);
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        std::int32_t (*row)(std::int32_t y);
    } cases[] = {
        {"OneToOne", {5, 3}, [](std::int32_t x) { return x; }, [](std::int32_t y) { return y; }},
        {"ThreeByTwo",
         {15, 6},
         [](std::int32_t x) { return x / 3; },
         [](std::int32_t y) { return y / 2; }},
        // 5 columns onto 2: each target pixel shows the column under its centre.
        {"ReducedInX",
         {2, 3},
         [](std::int32_t x) { return 2 * x + 1; },
         [](std::int32_t y) { return y; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MemorySurface surface(c.target);
        surface.StretchPicture({0, 0, c.target.width, c.target.height}, {0, 0, 5, 3},
                               stored.Picture());
        for (std::int32_t y = 0; y < c.target.height; ++y)
            for (std::int32_t x = 0; x < c.target.width; ++x)
                ASSERT_EQ(surface.At(x, y), PixelOf(work.At(c.column(x), c.row(y))))
                    << x << ", " << y;
    }
}

// 19 over 7 and 13 over 5 are not whole factors, so this checks that no new colour appears, not
// which source pixel is shown where.
TEST(StretchTest, OddScalesShowOnlySourceColours) {
    const testing_support::WorkImage work = testing_support::Awkward(7, 5);
    const Stored stored(work);
    std::set<platform::Pixel> source;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) source.insert(PixelOf(work.At(x, y)));
    platform::MemorySurface surface({19, 13});
    surface.StretchPicture({0, 0, 19, 13}, {0, 0, 7, 5}, stored.Picture());
    for (const platform::Pixel p : surface.Pixels({0, 0, 19, 13}))
        ASSERT_TRUE(source.contains(p)) << std::hex << p;
}

TEST(StretchTest, SourceRowsCountFromTheBottomAndOutputIsClipped) {
    const testing_support::WorkImage work = testing_support::Awkward(4, 3);
    const Stored stored(work);
    platform::MemorySurface surface({6, 4});
    // Source row 0 is the bottom line: it fills the destination, which hangs over the left edge.
    surface.StretchPicture({-2, 1, 8, 2}, {0, 0, 4, 1}, stored.Picture());
    EXPECT_EQ(surface.At(0, 1), PixelOf(work.At(1, 2)));
    EXPECT_EQ(surface.At(5, 2), PixelOf(work.At(3, 2)));
    // The destination covers surface rows 1 and 2, so rows 0 and 3 must stay unpainted.
    EXPECT_EQ(surface.At(0, 0), platform::MemorySurface::kUnpainted);
    EXPECT_EQ(surface.At(0, 3), platform::MemorySurface::kUnpainted);
}

TEST(StretchTest, EmptyRectanglesAndSourcesOutsideThePictureDrawNothing) {
    // The work image is a temporary; its pixels are copied into stored, which lives through all
    // the cases.
    const Stored stored(testing_support::Awkward(4, 3));
    // A negative height counts as empty here and does not mirror the picture.
    const struct {
        const char* name;
        platform::Rect destination, source;
    } cases[] = {
        {"ZeroWidth", {0, 0, 0, 4}, {0, 0, 4, 3}},
        {"NegativeHeight", {0, 0, 4, -4}, {0, 0, 4, 3}},
        {"EmptySource", {0, 0, 4, 4}, {0, 0, 0, 3}},
        {"SourceBeyondThePicture", {0, 0, 4, 4}, {10, 10, 4, 3}},
        {"DestinationOffTheSurface", {100, 100, 4, 4}, {0, 0, 4, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MemorySurface surface({4, 4});
        surface.StretchPicture(c.destination, c.source, stored.Picture());
        // 16 is the whole 4 by 4 surface, so a single painted pixel fails the case.
        const std::vector<platform::Pixel> untouched(16, platform::MemorySurface::kUnpainted);
        EXPECT_EQ(surface.Pixels({0, 0, 4, 4}), untouched);
    }
}

}  // namespace
