// Threshold-matrix halftoning to black and white.
#include <gtest/gtest.h>

#include "halftone/Halftone.h"
#include "tests/support/MethodCalls.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::Bgr;
using testing_support::WorkImage;

// One threshold method together with the side of its square table, which the tests need to work
// out the cell a pixel falls on.
struct Matrix {
    const char* name;
    testing_support::Method function;
    // The table repeats every n pixels both ways, so pixel (x, y) uses column x % n and row y % n.
    int n;
};

// The order matters: tests pick a method by its index here, such as 4 for 16x16, so a new entry
// belongs at the end.
const Matrix kMethods[] = {
    {"2x2", halftone::OrderedMono2x2, 2},      {"3x3", halftone::OrderedMono3x3, 3},
    {"4x4", halftone::OrderedMono4x4, 4},      {"8x8", halftone::OrderedMono8x8, 8},
    {"16x16", halftone::OrderedMono16x16, 16},
};

constexpr Bgr kWhite{255, 255, 255};
constexpr Bgr kBlack{0, 0, 0};

WorkImage Apply(const Matrix& m, const WorkImage& image) {
    return testing_support::Halftoned(m.function, image);
}

// A pixel turns white when its gray is greater than or equal to the threshold, so gray 0 is white
// just where the threshold is 0. At 19 x 17 even the 16×16 table starts again in both directions,
// and its zero cell comes up at (0, 0), (16, 0), (0, 16) and (16, 16).
TEST(OrderedMonoTest, BlackStaysBlackButForZeroThresholds) {
    for (const Matrix& m : kMethods) {
        SCOPED_TRACE(m.name);
        const WorkImage out = Apply(m, testing_support::Gray(19, 17, 0));
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                // Only the 8×8 and 16×16 tables hold a 0, at their top-left cell.
                const bool zeroCell = m.n >= 8 && x % m.n == 0 && y % m.n == 0;
                ASSERT_EQ(out.At(x, y), zeroCell ? kWhite : kBlack) << x << "," << y;
            }
    }
}

// No threshold may exceed 255. Both sides are at least 16, so each cell of every table is met.
TEST(OrderedMonoTest, WhiteStaysWhite) {
    for (const Matrix& m : kMethods) {
        SCOPED_TRACE(m.name);
        const WorkImage out = Apply(m, testing_support::Gray(17, 18, 255));
        EXPECT_EQ(out.bytes, testing_support::Gray(17, 18, 255).bytes);
    }
}

TEST(OrderedMonoTest, GrayIsTheTruncatedMean) {
    // (1 + 1 + 0) / 3 = 0: white only where the threshold is 0.
    const WorkImage out = Apply(kMethods[4], testing_support::Uniform(2, 1, {1, 1, 0}));
    EXPECT_EQ(out.At(0, 0), kWhite);
    EXPECT_EQ(out.At(1, 0), kBlack);
}

// One pixel of a uniform gray picture, chosen so that its colour tells which threshold was used
// there.
struct Probe {
    const char* name;
    int method;  // index into kMethods
    std::uint8_t gray;
    int x, y;
    Bgr expected;
};

// Tables are indexed [x][y]. Gray 150 lies between the 4x4 thresholds 135 at (1, 0) and 195 at (0,
// 1), so swapping the indices would turn both answers round. The pair 135 and 134 against
// threshold 135 fixes the comparison as greater or equal.
TEST(OrderedMonoTest, ColumnFirstThresholdsAndGreaterOrEqual) {
    const Probe probes[] = {
        {"4x4 at (1,0) threshold 135", 2, 150, 1, 0, kWhite},
        {"4x4 at (0,1) threshold 195", 2, 150, 0, 1, kBlack},
        {"4x4 equal to threshold", 2, 135, 1, 0, kWhite},
        {"4x4 one below threshold", 2, 134, 1, 0, kBlack},
        {"16x16 at (1,0) threshold 127", 4, 150, 1, 0, kWhite},
        {"16x16 at (0,1) threshold 191", 4, 150, 0, 1, kBlack},
        {"2x2 checkerboard (0,0)", 0, 128, 0, 0, kWhite},
        {"2x2 checkerboard (1,1)", 0, 128, 1, 1, kWhite},
        {"2x2 checkerboard (1,0)", 0, 128, 1, 0, kBlack},
        {"2x2 checkerboard (0,1)", 0, 128, 0, 1, kBlack},
        {"3x3 tiles from the left edge", 1, 100, 4, 1, kWhite},  // [1][1] = 25
        {"3x3 tiles from the top edge", 1, 100, 0, 4, kBlack},   // [0][1] = 231
        {"16x16 wraps at 16", 4, 150, 17, 16, kWhite},           // [1][0] = 127
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        // 18 x 18 is large enough to hold the farthest probe, (17, 16), which wraps to cell
        // [1][0].
        const WorkImage out = Apply(kMethods[p.method], testing_support::Gray(18, 18, p.gray));
        EXPECT_EQ(out.At(p.x, p.y), p.expected);
    }
}

TEST(OrderedMonoTest, EveryPixelIsBlackOrWhiteAndNothingElseIsTouched) {
    for (const Matrix& m : kMethods) {
        SCOPED_TRACE(m.name);
        WorkImage image = testing_support::Awkward(13, 7);
        const std::size_t size = image.bytes.size();
        // Width and height stay as they were, so the method is not told of the extra bytes. The
        // pointer is taken after this call because growing the vector may move its storage.
        image.bytes.resize(size + 5, 0x77);  // a guard after the picture
        m.function(image.data(), image.width, image.height);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const Bgr p = image.At(x, y);
                ASSERT_TRUE(p == kWhite || p == kBlack);
            }
        for (std::size_t i = size; i < image.bytes.size(); ++i) EXPECT_EQ(image.bytes[i], 0x77);
    }
}

TEST(OrderedMonoTest, EmptyOrNegativeSizesTouchNothing) {
    for (const Matrix& m : kMethods) {
        // A fresh buffer for each method; the four calls share it and it is checked once after
        // them, so a write by any of them remains visible.
        std::vector<std::uint8_t> bytes(12, 99);
        m.function(bytes.data(), 0, 4);
        m.function(bytes.data(), 4, 0);
        m.function(bytes.data(), -1, 4);
        m.function(bytes.data(), 4, -1);
        EXPECT_EQ(bytes, std::vector<std::uint8_t>(12, 99)) << m.name;
    }
}

}  // namespace
