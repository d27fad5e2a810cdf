// Floyd–Steinberg error diffusion.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "halftone/Halftone.h"
#include "tests/support/MethodCalls.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::Bgr;
using testing_support::WorkImage;

using testing_support::Halftoned;
using testing_support::Method;

// Binds the level count at compile time, so the N-level method has the same three-argument form as
// the fixed ones and can sit in the same tables. In the expectations below the step between levels
// is 256 / N, truncated, and an output is index × step, with the index held to N and the result
// cut to 255: N 7 has step 36 and top level 252, N 4 would reach 256 and gives 255.
template <std::int32_t N>
constexpr Method RgbN = testing_support::WithLevels<halftone::FloydSteinbergRgbN, N>;

// Black and white as output values, kept to one letter so that the expected rows below read like
// small pictures.
constexpr int B = 0;
constexpr int W = 255;

// Small gray pictures, where every share can be followed by hand.
TEST(FloydSteinbergTest, SmallGrayPictures) {
    // Each entry gives width, height, input and expected output, row by row. An error is spread as
    // 112/256 to the right, 48/256 lower left, 80/256 below and 16/256 lower right; the products
    // are summed first and shifted down by 8 once, when the pixel is read. In the row of 100s, the
    // first is black with error 100, 11200 >> 8 = 43 makes the second 143 and white, its error
    // -112 takes 49 from the third, and 51 then lifts the last to 122, still black. Down the
    // column the first step is 8000 >> 8 = 31, giving 131.
    const testing_support::GrayCase cases[] = {
        // Entries -11760, then -3408 after the lower-left share of (1, 0): -3408 >> 8 is -14.
        {"worked example, 2x2 of 150",
         halftone::FloydSteinbergMono,
         2,
         2,
         {150, 150, 150, 150},
         {W, B, W, B}},
        {"a row passes only right shares",
         halftone::FloydSteinbergMono,
         4,
         1,
         {100, 100, 100, 100},
         {B, W, B, B}},
        {"a column passes only the share below",
         halftone::FloydSteinbergMono,
         1,
         4,
         {100, 100, 100, 100},
         {B, W, B, B}},
        {"128 is white", halftone::FloydSteinbergMono, 1, 1, {128}, {W}},
        {"127 is black", halftone::FloydSteinbergMono, 1, 1, {127}, {B}},
        // (1, 0) leaves 100 × 48 on (0, 1): 110 + 18 = 128.
        {"the lower-left share of column 1 reaches column 0",
         halftone::FloydSteinbergMono,
         2,
         2,
         {0, 100, 110, 0},
         {B, B, W, B}},
        // A lower-left share of column 0 carried to the end of its own row would lift 120 to 138.
        {"column 0 has no lower-left share",
         halftone::FloydSteinbergMono,
         3,
         2,
         {100, 212, 120, 0, 0, 0},
         {B, W, B, B, B, B}},
        // Error -1: -112 >> 8 and -80 >> 8 are -1, so 128 drops to 127.
        {"a negative entry rounds down, right",
         halftone::FloydSteinbergMono,
         2,
         1,
         {254, 128},
         {W, B}},
        {"a negative entry rounds down, below",
         halftone::FloydSteinbergRgb3Bit,
         1,
         2,
         {254, 128},
         {W, B}},
        // 191 gives 170 and 21; 255 + 9 gives 255 and keeps 9, which lifts 63 to 66 and so to 85.
        {"a value above 255 passes its whole excess on",
         halftone::FloydSteinbergRgb6Bit,
         3,
         1,
         {191, 255, 63},
         {170, 255, 85}},
        // 192 gives 255 and -63; 10 - 28 gives 0 and keeps -18, which pulls 70 down to 62 and so to
        // 0.
        {"a value below 0 passes its whole error on",
         halftone::FloydSteinbergRgb6Bit,
         3,
         1,
         {192, 10, 70},
         {255, 0, 0}},
        // 37 gives 0 and 37, so 255 + 16 = 271 gives 255 (not 256) and 16, of which 7 lift 57
        // to 64.
        {"N 4: the error is taken against the value after the cut",
         RgbN<4>,
         3,
         1,
         {37, 255, 57},
         {0, 255, 64}},
    };
    testing_support::ExpectGrayCases(cases);
}

// A single pixel spreads nothing, so it shows each quantiser on its own, table entries included.
TEST(FloydSteinbergTest, SinglePixels) {
    // The inputs sit on both sides of a step, since an error in a quantiser shows there first: at
    // 6 bits 191 still has top bits 10 and gives 170, while 192 has 11 and gives 255.
    const struct {
        const char* name;
        Method method;
        // The three channels are quantised apart from each other, so one pixel tests three values
        // at once.
        Bgr input, expected;
    } cases[] = {
        {"6 bit", halftone::FloydSteinbergRgb6Bit, {100, 200, 30}, {85, 255, 0}},
        {"N 4", RgbN<4>, {100, 200, 30}, {64, 192, 0}},
        {"3 bit threshold at 128", halftone::FloydSteinbergRgb3Bit, {127, 128, 255}, {0, 255, 255}},
        {"6 bit takes the top bits, not the nearest",
         halftone::FloydSteinbergRgb6Bit,
         {191, 192, 63},
         {170, 255, 0}},
        {"9 bit: the last entry is 255",
         halftone::FloydSteinbergRgb9Bit,
         {223, 224, 255},
         {216, 255, 255}},
        {"12 bit", halftone::FloydSteinbergRgb12Bit, {15, 16, 254}, {0, 17, 255}},
        {"15 bit: no 72, index 9 is 80",
         halftone::FloydSteinbergRgb15Bit,
         {71, 72, 79},
         {64, 80, 80}},
        {"15 bit: top entries", halftone::FloydSteinbergRgb15Bit, {247, 248, 8}, {248, 255, 8}},
        {"18 bit: 126 and 130 in the middle",
         halftone::FloydSteinbergRgb18Bit,
         {123, 124, 128},
         {120, 126, 130}},
        {"18 bit: then 4 x (index + 1)",
         halftone::FloydSteinbergRgb18Bit,
         {131, 132, 251},
         {130, 136, 252}},
        {"18 bit: the last entry is 255",
         halftone::FloydSteinbergRgb18Bit,
         {252, 3, 4},
         {255, 0, 4}},
        {"N 7: value 255 gives 252", RgbN<7>, {255, 36, 35}, {252, 36, 0}},
        {"N 200: value 230 gives the top level 200", RgbN<200>, {230, 200, 199}, {200, 200, 199}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Halftoned(c.method, testing_support::Uniform(1, 1, c.input)).At(0, 0),
                  c.expected);
    }
}

// A uniform picture: the first pixel, and the set of values that occur.
TEST(FloydSteinbergTest, UniformPictures) {
    // White is the harder end: where the top level lies below 255, every pixel leaves a positive
    // error that the next ones add to. With N 2 the first 255 gives 128 and error 127, of which 55
    // go right; 310 then reaches the top level, 256 cut to 255. With N 100 the index is held at
    // 100, so the output stays 200 however large the error grows.
    const struct {
        const char* name;
        Method method;
        std::uint8_t input;
        // The pixel at (0, 0) has received no error yet, so this is the quantiser's plain answer
        // to the input.
        int first;
        // Exactly the values that must occur: one that is missing fails the case just as an
        // unexpected one does.
        std::set<int> values;
    } cases[] = {
        {"black, mono", halftone::FloydSteinbergMono, 0, 0, {0}},
        {"black, 3 bit", halftone::FloydSteinbergRgb3Bit, 0, 0, {0}},
        {"black, 6 bit", halftone::FloydSteinbergRgb6Bit, 0, 0, {0}},
        {"black, 18 bit", halftone::FloydSteinbergRgb18Bit, 0, 0, {0}},
        {"black, N 1", RgbN<1>, 0, 0, {0}},
        {"black, N 129", RgbN<129>, 0, 0, {0}},
        {"white, mono", halftone::FloydSteinbergMono, 255, 255, {255}},
        {"white, 3 bit", halftone::FloydSteinbergRgb3Bit, 255, 255, {255}},
        {"white, 6 bit", halftone::FloydSteinbergRgb6Bit, 255, 255, {255}},
        {"white, 9 bit", halftone::FloydSteinbergRgb9Bit, 255, 255, {255}},
        {"white, 12 bit", halftone::FloydSteinbergRgb12Bit, 255, 255, {255}},
        {"white, 15 bit", halftone::FloydSteinbergRgb15Bit, 255, 255, {255}},
        {"white, 18 bit", halftone::FloydSteinbergRgb18Bit, 255, 255, {255}},
        {"white, N 1: 0 until the error reaches 256", RgbN<1>, 255, 0, {0, 255}},
        {"white, N 2", RgbN<2>, 255, 128, {128, 255}},
        {"white, N 3", RgbN<3>, 255, 255, {255}},
        {"white, N 4", RgbN<4>, 255, 192, {192, 255}},
        {"white, N 5", RgbN<5>, 255, 255, {255}},
        {"white, N 6", RgbN<6>, 255, 252, {252}},
        {"white, N 7", RgbN<7>, 255, 252, {252}},
        {"white, N 100", RgbN<100>, 255, 200, {200}},
        {"white, N 129: the top level is N, not N - 1", RgbN<129>, 255, 129, {129}},
        {"white, N 255", RgbN<255>, 255, 255, {255}},
        {"white, N 256", RgbN<256>, 255, 255, {255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> grays =
            testing_support::Grays(Halftoned(c.method, testing_support::Gray(23, 19, c.input)));
        // The first entry stands for pixel (0, 0), before any error has been spread.
        EXPECT_EQ(grays.front(), c.first);
        // Going through a set drops order and repeats, so the test fixes which levels appear but
        // not where.
        EXPECT_EQ(std::set<int>(grays.begin(), grays.end()), c.values);
    }
}

// Each channel keeps its own plane: the colour run equals three gray runs, one per channel.
TEST(FloydSteinbergTest, ChannelsNeverMix) {
    // The black-and-white method is left out because it averages the three channels by design. N
    // 129 is here for its top level of 129, which lets large errors build up in bright areas; a
    // plane shared between channels would then show clearly.
    const struct {
        const char* name;
        Method method;
    } cases[] = {
        {"3 bit", halftone::FloydSteinbergRgb3Bit},
        {"6 bit", halftone::FloydSteinbergRgb6Bit},
        {"9 bit", halftone::FloydSteinbergRgb9Bit},
        {"12 bit", halftone::FloydSteinbergRgb12Bit},
        {"15 bit", halftone::FloydSteinbergRgb15Bit},
        {"18 bit", halftone::FloydSteinbergRgb18Bit},
        {"N 5", RgbN<5>},
        {"N 129", RgbN<129>},
    };
    // One input serves every method, and its channels have to differ for the test to mean
    // anything: on a gray picture, mixed-up planes could give the right bytes.
    const WorkImage input = testing_support::Awkward(29, 23);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WorkImage colour = Halftoned(c.method, input);
        // Compares a gray run made from one input channel with the same channel taken out of the
        // colour result. An error that leaked from another channel would be in the colour run but
        // not in the gray one.
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_EQ(testing_support::Grays(
                          Halftoned(c.method, testing_support::Channel(input, channel))),
                      testing_support::Grays(testing_support::Channel(colour, channel)))
                << "channel " << channel;
    }
}

// For 255 and 256 the step is 256 / N = 1 and the top level is not below 255, so each byte is a
// level of its own, the error is 0 everywhere and nothing is spread. At 254 this would already
// fail, because 255 would be held to 254.
TEST(FloydSteinbergTest, LevelCountsThatKeepEveryValue) {
    const WorkImage input = testing_support::Awkward(31, 27);
    EXPECT_EQ(Halftoned(RgbN<255>, input).bytes, input.bytes);
    EXPECT_EQ(Halftoned(RgbN<256>, input).bytes, input.bytes);
}

}  // namespace
