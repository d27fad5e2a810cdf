// Sierra and Sierra Lite error diffusion.
#include <gtest/gtest.h>

#include <algorithm>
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

// Binds the level count at compile time, giving SierraRgbN the plain Method signature that the
// mono methods have.
template <std::int32_t N>
constexpr Method RgbN = testing_support::WithLevels<halftone::SierraRgbN, N>;

// The two outputs of the mono methods, short so that an expected picture reads as a pattern.
constexpr int B = 0;
constexpr int W = 255;
constexpr Method kSierra = halftone::SierraMono;
constexpr Method kLite = halftone::SierraLiteMono;

// Pictures small enough to follow by hand. For the lite row of 100, the first error of 100 passes
// on 2/4, so the second pixel reaches 150 and turns white; its error of -105 passes on -53,
// leaving 47, and 23 of that brings the last pixel to 123, still black.
TEST(SierraTest, SmallGrayPictures) {
    // Each case gives the method, width, height, input and expected output, the pixels row by row.
    // Values sit close to 128 on purpose of the case's name: a share lost, misplaced or rounded
    // the other way flips a pixel.
    const testing_support::GrayCase cases[] = {
        // Errors 100, 115, 126 push 15 and 9, 17 and 10, then 19: the last pixel reaches 129.
        {"row of 100", kSierra, 4, 1, {100, 100, 100, 100}, {B, B, B, W}},
        {"row of 100, lite", kLite, 4, 1, {100, 100, 100, 100}, {B, W, B, B}},
        {"row of 128", kSierra, 4, 1, {128, 128, 128, 128}, {W, B, W, B}},
        {"column of 100: only the shares straight down", kSierra, 1, 3, {100, 100, 100}, {B, B, B}},
        {"column of 100, lite", kLite, 1, 3, {100, 100, 100}, {B, B, W}},
        {"width 2: no x - 2 or x + 2 targets", kSierra, 2, 2, {100, 100, 100, 100}, {B, B, W, B}},
        {"width 2, lite", kLite, 2, 2, {100, 100, 100, 100}, {B, W, B, B}},
        {"three rows of 100",
         kSierra,
         3,
         3,
         {100, 100, 100, 100, 100, 100, 100, 100, 100},
         {B, B, B, W, B, W, B, W, B}},
        {"three rows of 100, lite",
         kLite,
         3,
         3,
         {100, 100, 100, 100, 100, 100, 100, 100, 100},
         {B, W, B, B, W, B, B, B, W}},
        // (1, 0) gives 4 × 100 / 32 = 12 to (0, 1): 116 + 12 = 128.
        {"the lower-left share of column 1 reaches column 0",
         kSierra,
         2,
         2,
         {0, 100, 116, 0},
         {B, B, W, B}},
        {"the lower-left share of column 1 reaches column 0, lite",
         kLite,
         2,
         2,
         {0, 100, 110, 0},
         {B, B, W, B}},
        // Shares left of column 0 carried to the end of the same row would lift 120.
        {"no share wraps to the other end of a row",
         kSierra,
         3,
         2,
         {100, 212, 120, 0, 0, 0},
         {B, W, B, B, B, B}},
        {"no share wraps to the other end of a row, lite",
         kLite,
         3,
         2,
         {100, 212, 120, 0, 0, 0},
         {B, W, B, B, B, B}},
        // Error -1: every share is floor(-k / 32) or floor(-k / 4) = -1, so 128 drops to 127.
        {"a negative share rounds down, right", kSierra, 2, 1, {254, 128}, {W, B}},
        {"a negative share rounds down, right, lite", kLite, 2, 1, {254, 128}, {W, B}},
        {"a negative share rounds down, below", kSierra, 1, 2, {254, 128}, {W, B}},
        {"a negative share rounds down, below, lite", kLite, 1, 2, {254, 128}, {W, B}},
        {"a negative share rounds down, lower left",
         kSierra,
         2,
         2,
         {255, 254, 128, 255},
         {W, W, B, W}},
        {"a negative share rounds down, lower left, lite",
         kLite,
         2,
         2,
         {255, 254, 128, 255},
         {W, W, B, W}},
        // 84 gives 0 and 84; 255 + 13 reaches level 2, written as 255 with error 13 (not 12). Its
        // 5/32 share, 2, and the first pixel's 3/32 share, 7, lift 119 to 128.
        {"N 2: a level of 256 is written as 255 and the error taken against 255",
         RgbN<2>,
         3,
         1,
         {84, 255, 119},
         {0, 255, 128}},
    };
    testing_support::ExpectGrayCases(cases);
}

// In a picture one row high only the 5/32 and 3/32 shares to the right land, so each expected
// value can be traced along the row.
TEST(SierraTest, RgbNOnTheExampleRow) {
    // The three channels of a pixel mostly differ by one or more, so that they can round
    // differently: with N 200 the third pixel has errors of 5, 6 and 7, of which 5/32 is 0, 0 and
    // 1, and only the last channel rises, from 127 to 128.
    const WorkImage row = testing_support::Generate(4, 1, [](int x, int) {
        const Bgr pixels[] = {{255, 255, 255}, {10, 20, 30}, {200, 201, 202}, {129, 128, 127}};
        return pixels[x];
    });
    // N 1 has the step 256 and stays black here: the first pixel passes on 39 and 23, and the
    // third then reaches only 230 in its first channel. With N 255 and 256 the step is 1, so no
    // error arises and the row is unchanged.
    const struct {
        const char* name;
        Method method;
        std::vector<Bgr> expected;
    } cases[] = {
        {"N 3", RgbN<3>, {{255, 255, 255}, {0, 0, 0}, {170, 170, 170}, {85, 85, 85}}},
        {"N 7: top level 252",
         RgbN<7>,
         {{252, 252, 252}, {0, 0, 0}, {180, 180, 180}, {108, 108, 108}}},
        {"N 2: 255 only from 256 on",
         RgbN<2>,
         {{128, 128, 128}, {0, 0, 0}, {128, 128, 128}, {128, 128, 128}}},
        {"N 1", RgbN<1>, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        // The first pixel is written as 200 and passes on 55, of which 8 reach the second.
        {"N 200: top level N, error against it",
         RgbN<200>,
         {{200, 200, 200}, {18, 28, 38}, {200, 200, 200}, {129, 128, 128}}},
        {"N 255", RgbN<255>, {{255, 255, 255}, {10, 20, 30}, {200, 201, 202}, {129, 128, 127}}},
        {"N 256", RgbN<256>, {{255, 255, 255}, {10, 20, 30}, {200, 201, 202}, {129, 128, 127}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WorkImage out = Halftoned(c.method, row);
        // At returns a whole pixel, so each comparison covers all three channels.
        for (int x = 0; x < 4; ++x) EXPECT_EQ(out.At(x, 0), c.expected[x]) << "x " << x;
    }
}

// `first` is kept apart from `values` because the first pixel has received no error and so shows
// the bare quantisation: white with N 2 starts at 128, since 255 / 128 is 1, and reaches 255 only
// once error has arrived.
TEST(SierraTest, UniformPictures) {
    const struct {
        const char* name;
        Method method;
        std::uint8_t input;
        int first;
        std::set<int> values;
    } cases[] = {
        {"black", kSierra, 0, 0, {0}},
        {"black, lite", kLite, 0, 0, {0}},
        {"white", kSierra, 255, 255, {255}},
        {"white, lite", kLite, 255, 255, {255}},
        {"black, N 5", RgbN<5>, 0, 0, {0}},
        {"white, N 1: 255 / 256 is 0, then received error lifts to 256", RgbN<1>, 255, 0, {0, 255}},
        {"white, N 2", RgbN<2>, 255, 128, {128, 255}},
        {"white, N 129: the top level is N, not N - 1", RgbN<129>, 255, 129, {129}},
    };
    // The picture is larger than the reach of the weights, two pixels sideways and two rows down,
    // so inner pixels with a full set of neighbours occur as well as edges.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> grays =
            testing_support::Grays(Halftoned(c.method, testing_support::Gray(23, 19, c.input)));
        EXPECT_EQ(grays.front(), c.first);
        // Equality of the sets works both ways: a value that is not listed fails, and so does a
        // listed one that never appears.
        EXPECT_EQ(std::set<int>(grays.begin(), grays.end()), c.values);
    }
}

// Equal channels stay equal only if each one goes through the same arithmetic with errors of its
// own, so a slip in one channel shows up as a pixel that is no longer gray.
TEST(SierraTest, RgbNKeepsAGrayPictureGray) {
    const WorkImage input = testing_support::Channel(testing_support::Awkward(33, 29), 0);
    const struct {
        const char* name;
        Method method;
    } cases[] = {{"N 1", RgbN<1>},     {"N 2", RgbN<2>},     {"N 3", RgbN<3>},    {"N 7", RgbN<7>},
                 {"N 100", RgbN<100>}, {"N 129", RgbN<129>}, {"N 200", RgbN<200>}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> grays = testing_support::Grays(Halftoned(c.method, input));
        EXPECT_EQ(std::count(grays.begin(), grays.end(), -1),
                  0);  // -1 marks a pixel that is not gray
    }
}

// Runs the colour picture once, then each channel alone as a gray picture, and expects the same
// values. An error added to another channel's plane would break this, which the gray test above
// need not notice, since there all three channels carry the same errors.
TEST(SierraTest, RgbNChannelsNeverMix) {
    const WorkImage input = testing_support::Awkward(29, 23);
    const struct {
        const char* name;
        // N 129 has the step 1 and stops at 129, so brighter values leave errors of up to 126 and
        // more as they pile up; N 3 leaves the smaller errors of an 85-wide step.
        Method method;
    } cases[] = {{"N 3", RgbN<3>}, {"N 129", RgbN<129>}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const WorkImage colour = Halftoned(c.method, input);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_EQ(testing_support::Grays(
                          Halftoned(c.method, testing_support::Channel(input, channel))),
                      testing_support::Grays(testing_support::Channel(colour, channel)))
                << "channel " << channel;
    }
}

}  // namespace
