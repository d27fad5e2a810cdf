// The gray pass.
#include <gtest/gtest.h>

#include "halftone/Halftone.h"
#include "pipeline/ToGray.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::Bgr;

// Runs the gray pass in place on small pictures and compares all their bytes, alone, ahead of a
// black-and-white method, and with sizes that hold no pixels.
TEST(ToGrayTest, WritesTheTruncatedMeanIntoAllThreeBytes) {
    // {255, 255, 254} sums to 764, and 764 / 3 = 254.67 must give 254, so rounding fails here. The
    // sum also exceeds a byte and needs a wider type.
    const struct {
        Bgr in;
        std::uint8_t gray;
    } cases[] = {{{1, 1, 0}, 0},
                 {{255, 255, 254}, 254},
                 {{10, 20, 31}, 20},
                 {{255, 255, 255}, 255},
                 {{0, 0, 3}, 1}};
    for (const auto& c : cases) {
        testing_support::WorkImage image = testing_support::Uniform(3, 2, c.in);
        pipeline::ToGray(image.data(), image.width, image.height);
        EXPECT_EQ(image.bytes, testing_support::Gray(3, 2, c.gray).bytes)
            << int(c.in.b) << "," << int(c.in.g) << "," << int(c.in.r);
    }
}

// The mean of a gray pixel is (g + g + g) / 3 = g, so a method that thresholds this mean sees the
// same values either way.
TEST(ToGrayTest, ChangesNothingForTheBlackAndWhiteMethods) {
    testing_support::WorkImage direct = testing_support::Awkward(21, 9);
    testing_support::WorkImage grayed = direct;
    pipeline::ToGray(grayed.data(), grayed.width, grayed.height);
    halftone::OrderedMono8x8(direct.data(), direct.width, direct.height);
    halftone::OrderedMono8x8(grayed.data(), grayed.width, grayed.height);
    EXPECT_EQ(direct.bytes, grayed.bytes);
}

TEST(ToGrayTest, EmptySizesTouchNothing) {
    // One pixel with unequal channels: a stray write would turn it into 2, 2, 2.
    std::vector<std::uint8_t> bytes = {1, 2, 3};
    pipeline::ToGray(bytes.data(), 0, 1);
    pipeline::ToGray(bytes.data(), 1, -1);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3}));
}

}  // namespace
