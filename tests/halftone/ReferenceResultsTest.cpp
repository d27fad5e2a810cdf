// Every method against digests of its results on one fixed picture, made outside this code base:
// tests/halftone/reference/reference_digests.py builds the picture and runs every method as plain
// Python loops written from the methods' integer rules (the threshold matrices from Bayer's index
// matrices, the palettes from their rules), and prints these digests; the test
// reference_digests_recipe runs it with --check on this file. The targeted tests say what went
// wrong; these catch any change of a weight, shift, clamp or edge test that the small pictures
// happen to miss.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "halftone/Halftone.h"
#include "tests/support/MethodCalls.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::Bgr;
using testing_support::WorkImage;

using testing_support::Method;

// Ramps in blue and green, noise in red, white bands across and blue-free bands down: smooth
// areas, extremes and bright areas above an unreachable top level all occur.
WorkImage ReferencePicture() {
    constexpr int kWidth = 67, kHeight = 41;
    std::uint32_t state = 2024;
    WorkImage image = testing_support::Uniform(kWidth, kHeight, {});
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            state = state * 1664525u + 1013904223u;
            Bgr p{static_cast<std::uint8_t>(x * 255 / (kWidth - 1)),
                  static_cast<std::uint8_t>(y * 255 / (kHeight - 1)),
                  static_cast<std::uint8_t>(state >> 24)};
            if (y % 9 == 4) p = {255, 255, 255};
            if (x % 11 == 5) p.b = 0;
            image.Set(x, y, p);
        }
    return image;
}

// 64-bit FNV-1a over the bytes in order.
std::uint64_t Digest(const WorkImage& image) {
    std::uint64_t h = 0xcbf29ce484222325u;
    for (std::uint8_t v : image.bytes) h = (h ^ v) * 0x100000001b3u;
    return h;
}

std::string Hex(std::uint64_t v) {
    char text[19];
    std::snprintf(text, sizeof text, "%#018llx", static_cast<unsigned long long>(v));
    return text;
}

TEST(ReferenceResultsTest, EveryMethodGivesTheReferenceBytes) {
    const struct {
        const char* name;
        Method method;
        std::uint64_t digest;
    } cases[] = {
        {"OrderedMono2x2", halftone::OrderedMono2x2, 0x64aeec53b2d66030},
        {"OrderedMono3x3", halftone::OrderedMono3x3, 0xee589ffb6524e5fa},
        {"OrderedMono4x4", halftone::OrderedMono4x4, 0x5d90b36b065c0d94},
        {"OrderedMono8x8", halftone::OrderedMono8x8, 0xd0d642753125e759},
        {"OrderedMono16x16", halftone::OrderedMono16x16, 0xcc34981601bc68e3},
        {"OrderedRgb3Bit", halftone::OrderedRgb3Bit, 0xed190294fe85f0b8},
        {"OrderedRgb6Bit", halftone::OrderedRgb6Bit, 0xc181f5f8b87126db},
        {"OrderedRgb9Bit", halftone::OrderedRgb9Bit, 0x6dec62d4b68963c7},
        {"OrderedRgb12Bit", halftone::OrderedRgb12Bit, 0x98f8a8f82a6250c8},
        {"OrderedRgb15Bit", halftone::OrderedRgb15Bit, 0x48038226e211b0cf},
        {"OrderedRgb18Bit", halftone::OrderedRgb18Bit, 0x756af43864bc0003},
        {"OrderedRgbN 1", testing_support::WithLevels<halftone::OrderedRgbN, 1>,
         0xec10f3be68632cc7},
        {"OrderedRgbN 5", testing_support::WithLevels<halftone::OrderedRgbN, 5>,
         0x0b97f7fc83239655},
        {"OrderedRgbN 7", testing_support::WithLevels<halftone::OrderedRgbN, 7>,
         0x5aa153d65de1ed4b},
        {"OrderedRgbN 129", testing_support::WithLevels<halftone::OrderedRgbN, 129>,
         0x13b225af86bbec98},
        {"FloydSteinbergMono", halftone::FloydSteinbergMono, 0x1b1a25262bff0999},
        {"FloydSteinbergRgb3Bit", halftone::FloydSteinbergRgb3Bit, 0x59333ade22baae05},
        {"FloydSteinbergRgb6Bit", halftone::FloydSteinbergRgb6Bit, 0x76dc8e28de946146},
        {"FloydSteinbergRgb9Bit", halftone::FloydSteinbergRgb9Bit, 0x09dc16fe466d6ee6},
        {"FloydSteinbergRgb12Bit", halftone::FloydSteinbergRgb12Bit, 0x384c1a8c3abe8d09},
        {"FloydSteinbergRgb15Bit", halftone::FloydSteinbergRgb15Bit, 0x723500c9faa5e27f},
        {"FloydSteinbergRgb18Bit", halftone::FloydSteinbergRgb18Bit, 0xe4ac2f36bd74cec7},
        {"FloydSteinbergRgbN 1", testing_support::WithLevels<halftone::FloydSteinbergRgbN, 1>,
         0xcc9cf0a4bac61b29},
        {"FloydSteinbergRgbN 2", testing_support::WithLevels<halftone::FloydSteinbergRgbN, 2>,
         0x17257dc18cc3942d},
        {"FloydSteinbergRgbN 5", testing_support::WithLevels<halftone::FloydSteinbergRgbN, 5>,
         0xfbd0106b1fbe4449},
        {"FloydSteinbergRgbN 7", testing_support::WithLevels<halftone::FloydSteinbergRgbN, 7>,
         0xbad5fe45403bf593},
        {"FloydSteinbergRgbN 129", testing_support::WithLevels<halftone::FloydSteinbergRgbN, 129>,
         0xa0e1c02282b88b31},
        {"SierraMono", halftone::SierraMono, 0x7ee6f6d3e75453ee},
        {"SierraLiteMono", halftone::SierraLiteMono, 0x26eb61a0510e465c},
        {"SierraRgbN 1", testing_support::WithLevels<halftone::SierraRgbN, 1>, 0xdee3f06ffe60beff},
        {"SierraRgbN 2", testing_support::WithLevels<halftone::SierraRgbN, 2>, 0x3819f4497a89161d},
        {"SierraRgbN 5", testing_support::WithLevels<halftone::SierraRgbN, 5>, 0xc9bbf59593bec15c},
        {"SierraRgbN 7", testing_support::WithLevels<halftone::SierraRgbN, 7>, 0x7fa823d70e77deef},
        {"SierraRgbN 129", testing_support::WithLevels<halftone::SierraRgbN, 129>,
         0xe10f3762b6304a26},
    };
    const WorkImage input = ReferencePicture();
    ASSERT_EQ(Hex(Digest(input)), Hex(0x833e4ebd39d64652));  // the picture itself
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkImage image = input;
        c.method(image.data(), image.width, image.height);
        EXPECT_EQ(Hex(Digest(image)), Hex(c.digest));
    }
}

}  // namespace
