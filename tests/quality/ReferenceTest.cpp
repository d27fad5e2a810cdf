// The reference of a result's figures: a gray result against the gray picture its method saw,
// any other against the picture it was given.
#include <gtest/gtest.h>

#include "pipeline/MethodCodes.h"
#include "pipeline/ToGray.h"
#include "quality/Reference.h"
#include "tests/support/TestPalette.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::WorkImage;

void ExpectSameFigures(const quality::Figures& a, const quality::Figures& b) {
    EXPECT_EQ(a.psnr, b.psnr);
    EXPECT_EQ(a.eyePsnr, b.eyePsnr);
    EXPECT_EQ(a.ssim, b.ssim);
    EXPECT_EQ(a.tone, b.tone);
    EXPECT_EQ(a.colours, b.colours);
    EXPECT_EQ(a.reference, b.reference);
}

// Like with like: a method whose result is gray scores on a colour picture exactly as it does
// with the gray pass before it; a colour result is measured against the colour picture.
TEST(Reference, GrayResultsAreMeasuredAgainstTheirMethodsGray) {
    WorkImage colour = testing_support::Awkward(45, 31);
    WorkImage gray = colour;
    pipeline::ToGray(gray.data(), gray.width, gray.height);
    int grayResults = 0;
    for (const pipeline::MethodInfo& method : pipeline::Methods()) {
        SCOPED_TRACE(method.name);
        const std::int32_t levels = 3;
        WorkImage fromColour = colour, fromGray = gray;
        ASSERT_EQ(pipeline::Applied::kRan,
                  pipeline::ApplyMethod(method, levels, testing_support::OutputFor(method),
                                        fromColour.data(), 45, 31));
        ASSERT_EQ(pipeline::Applied::kRan,
                  pipeline::ApplyMethod(method, levels, testing_support::OutputFor(method),
                                        fromGray.data(), 45, 31));
        const quality::Figures figures =
            quality::MeasureAgainstReference(colour.data(), fromColour.data(), 45, 31, nullptr);
        if (quality::HoldsOnlyGrays(fromColour.data(), 45, 31)) {
            ++grayResults;
            EXPECT_EQ(quality::Reference::kGray, figures.reference);
            ExpectSameFigures(
                quality::MeasureAgainstReference(gray.data(), fromGray.data(), 45, 31, nullptr),
                figures);
            quality::Figures direct =
                quality::MeasureFigures(gray.data(), fromColour.data(), 45, 31, nullptr);
            direct.reference = quality::Reference::kGray;
            ExpectSameFigures(direct, figures);
        } else {
            ExpectSameFigures(
                quality::MeasureFigures(colour.data(), fromColour.data(), 45, 31, nullptr),
                figures);
        }
    }
    EXPECT_GT(grayResults, 0);  // the black-and-white methods
}

TEST(Reference, OneColouredPixelMakesAResultColoured) {
    WorkImage picture = testing_support::Gray(5, 4, 100);
    EXPECT_TRUE(quality::HoldsOnlyGrays(picture.data(), 5, 4));
    for (int channel : {0, 1, 2}) {
        WorkImage tinted = picture;
        tinted.data()[3 * 19 + channel] = 101;  // the last pixel
        EXPECT_FALSE(quality::HoldsOnlyGrays(tinted.data(), 5, 4)) << channel;
    }
    EXPECT_EQ("original", quality::ReferenceName(quality::Reference::kOriginal));
    EXPECT_EQ("gray", quality::ReferenceName(quality::Reference::kGray));
}

}  // namespace
