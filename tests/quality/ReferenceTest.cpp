// The reference of a result's figures: a gray result against the gray picture its method saw,
// any other against the picture it was given.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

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

// Band by band, the meter gives what the whole picture gives, whatever the bands, for every
// method's result (gray and coloured), a gray given picture, and a result whose colour shows only
// in its last band.
TEST(Reference, TheMeterGivesTheWholePicturesFiguresFromAnyBands) {
    WorkImage colour = testing_support::Awkward(45, 31);
    WorkImage gray = colour;
    pipeline::ToGray(gray.data(), gray.width, gray.height);
    WorkImage lateColour = testing_support::Gray(45, 31, 90);
    lateColour.data()[lateColour.bytes.size() - 2] = 200;
    struct Case {
        WorkImage given, result;
        bool knownGray;  // told the meter beforehand
    };
    std::vector<Case> cases;
    for (const pipeline::MethodInfo& method : pipeline::Methods())
        for (WorkImage* given : {&colour, &gray}) {
            WorkImage result = *given;
            ASSERT_EQ(pipeline::Applied::kRan,
                      pipeline::ApplyMethod(method, 3, testing_support::OutputFor(method),
                                            result.data(), 45, 31));
            const bool gray = quality::HoldsOnlyGrays(result.data(), 45, 31);
            cases.push_back({*given, result, false});
            if (gray) cases.push_back({*given, result, true});
        }
    cases.push_back({colour, lateColour, false});
    for (auto& [given, result, knownGray] : cases)
        for (const std::int32_t band : {1, 7, 31}) {
            SCOPED_TRACE(band);
            quality::ReferenceMeter meter(45, 31, knownGray);
            for (std::int32_t top = 0; top < 31; top += band) {
                const std::size_t at = static_cast<std::size_t>(top) * 45 * 3;
                meter.Add(given.data() + at, result.data() + at, std::min(band, 31 - top));
            }
            ExpectSameFigures(
                quality::MeasureAgainstReference(given.data(), result.data(), 45, 31, nullptr),
                meter.Result());
        }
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
