// Threshold-matrix halftoning per colour channel.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "halftone/Halftone.h"
#include "tests/support/MethodCalls.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::Bgr;
using testing_support::WorkImage;

using testing_support::Halftoned;
using testing_support::Method;

// Binds the level count at compile time, so that OrderedRgbN fits the same Method type as the
// fixed methods and can stand beside them in one table.
template <std::int32_t N>
constexpr Method RgbN = testing_support::WithLevels<halftone::OrderedRgbN, N>;

// The pixels (0, 0), (1, 0) and (0, 1) have the thresholds 0, 127 and 191.
TEST(OrderedRgbTest, WorkedExamples) {
    // The level-count results follow from step = 256 / N and level = (v + t / N) / step, each
    // division truncating. For N 3 and 200 the step is 85: 200 / 85 is 2, (200 + 42) / 85 is 2 and
    // (200 + 63) / 85 is 3, which gives 170, 170 and 255.
    const struct {
        const char* name;
        Method method;
        Bgr input;
        Bgr at00, at10, at01;
    } cases[] = {
        {"6 bit, 120",
         halftone::OrderedRgb6Bit,
         {120, 120, 120},
         {85, 85, 85},
         {85, 85, 85},
         {170, 170, 170}},
        {"9 bit, 37 (offset -2)",
         halftone::OrderedRgb9Bit,
         {37, 37, 37},
         {0, 0, 0},
         {36, 36, 36},
         {36, 36, 36}},
        {"N 3, 200", RgbN<3>, {200, 200, 200}, {170, 170, 170}, {170, 170, 170}, {255, 255, 255}},
        {"N 2, 200 (256 cut to 255)",
         RgbN<2>,
         {200, 200, 200},
         {128, 128, 128},
         {255, 255, 255},
         {255, 255, 255}},
        {"N 100, 255 (level clamped to 100)",
         RgbN<100>,
         {255, 255, 255},
         {200, 200, 200},
         {200, 200, 200},
         {200, 200, 200}},
        {"3 bit, equal to the threshold goes down",
         halftone::OrderedRgb3Bit,
         {127, 128, 191},
         {255, 255, 255},
         {0, 255, 255},
         {0, 0, 0}},
        {"3 bit, channels on their own",
         halftone::OrderedRgb3Bit,
         {255, 0, 128},
         {255, 0, 255},
         {255, 0, 255},
         {255, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cells (1, 0) and (0, 1) differ in threshold, so a mix-up of x and y shows: in the first
        // case they give 85 and 170.
        const WorkImage out = Halftoned(c.method, testing_support::Uniform(3, 3, c.input));
        EXPECT_EQ(out.At(0, 0), c.at00);
        EXPECT_EQ(out.At(1, 0), c.at10);
        EXPECT_EQ(out.At(0, 1), c.at01);
    }
}

// A uniform picture comes out as `rest`, except at the listed cells (x mod 16, y mod 16), which
// come out as `atCells`.
TEST(OrderedRgbTest, UniformPicturesAndTheirExceptionalCells) {
    using Cells = std::set<std::pair<int, int>>;
    // The largest threshold is 254, so just three cells of the 16 × 16 tile qualify: 252 at (8,
    // 15), 253 at (8, 7) and 254 at (0, 15).
    const Cells topThresholds = {{8, 7}, {0, 15}, {8, 15}};  // t >= 252
    // An empty `cells` means that the whole picture is `rest`, and `atCells` is then not read. The
    // cells follow from the same arithmetic: for N 2 white needs 255 + t / 2 to reach 256, which
    // fails for t = 0 and 1 alone.
    const struct {
        const char* name;
        Method method;
        std::uint8_t input;
        int rest;
        int atCells;
        Cells cells;
    } cases[] = {
        {"black, 3 bit", halftone::OrderedRgb3Bit, 0, 0, 0, {}},
        {"black, 6 bit", halftone::OrderedRgb6Bit, 0, 0, 0, {}},
        {"black, 9 bit", halftone::OrderedRgb9Bit, 0, 0, 0, {}},
        {"black, 12 bit", halftone::OrderedRgb12Bit, 0, 0, 0, {}},
        {"black, 15 bit: 8 where t >= 248",
         halftone::OrderedRgb15Bit,
         0,
         0,
         8,
         {{12, 3}, {0, 7}, {8, 7}, {4, 11}, {12, 11}, {0, 15}, {8, 15}}},
        {"black, 18 bit: 4 where t >= 252", halftone::OrderedRgb18Bit, 0, 0, 4, topThresholds},
        {"black, N 7 has no offset: 36 where t >= 252", RgbN<7>, 0, 0, 36, topThresholds},
        {"37, 9 bit: 0 only where t < 7, since t / 7 truncates before the offset",
         halftone::OrderedRgb9Bit,
         37,
         36,
         0,
         {{0, 0}, {0, 8}, {4, 4}, {8, 0}, {8, 8}, {12, 4}, {12, 12}}},
        {"white, 3 bit", halftone::OrderedRgb3Bit, 255, 255, 0, {}},
        {"white, 6 bit", halftone::OrderedRgb6Bit, 255, 255, 0, {}},
        {"white, 9 bit", halftone::OrderedRgb9Bit, 255, 252, 0, {}},
        {"white, 12 bit", halftone::OrderedRgb12Bit, 255, 255, 0, {}},
        {"white, 15 bit", halftone::OrderedRgb15Bit, 255, 248, 0, {}},
        {"white, 18 bit", halftone::OrderedRgb18Bit, 255, 252, 0, {}},
        {"white, N 1: black where t = 0", RgbN<1>, 255, 255, 0, {{0, 0}}},
        {"white, N 2: 128 where t <= 1", RgbN<2>, 255, 255, 128, {{0, 0}, {8, 8}}},
        {"white, N 6: top level 252", RgbN<6>, 255, 252, 0, {}},
        {"white, N 100: top level 200", RgbN<100>, 255, 200, 0, {}},
        {"white, N 129: the top level is N, not N - 1", RgbN<129>, 255, 129, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 35 × 33 holds the 16 × 16 tile twice each way plus three columns and one row, so the
        // repeat of the pattern and a partial tile at both edges are checked too.
        const WorkImage out = Halftoned(c.method, testing_support::Gray(35, 33, c.input));
        const std::vector<int> grays = testing_support::Grays(out);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                // The keys are x first, then y, in the order of the cell lists above.
                const bool listed = c.cells.count({x % 16, y % 16}) != 0;
                // An ASSERT rather than an EXPECT, so that one wrong rule does not report up to
                // 1155 pixels; it also ends the test, leaving the later cases unrun.
                ASSERT_EQ(grays[y * out.width + x], listed ? c.atCells : c.rest) << x << "," << y;
            }
    }
}

// N counts the steps above black, so N 3 has four outputs, which is 2 bits a channel. N 7 is not
// paired with 9 bit, because only the latter has the offset of -2: on black the top thresholds
// give 36 with N 7 and 0 with 9 bit. With N 255 and 256 the step is 1 and t / N is 0 for every t
// up to 254, so each value maps to itself.
TEST(OrderedRgbTest, LevelCountIdentities) {
    const struct {
        const char* name;
        Method levelCount;
        Method same;  // null: the picture is unchanged
    } cases[] = {
        {"N 3 is 6 bit", RgbN<3>, halftone::OrderedRgb6Bit},
        {"N 15 is 12 bit", RgbN<15>, halftone::OrderedRgb12Bit},
        {"N 31 is 15 bit", RgbN<31>, halftone::OrderedRgb15Bit},
        {"N 63 is 18 bit", RgbN<63>, halftone::OrderedRgb18Bit},
        {"N 255 changes nothing", RgbN<255>, nullptr},
        {"N 256 changes nothing", RgbN<256>, nullptr},
    };
    const WorkImage input = testing_support::Awkward(37, 35);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Halftoned(c.levelCount, input).bytes,
                  c.same ? Halftoned(c.same, input).bytes : input.bytes);
    }
}

}  // namespace
