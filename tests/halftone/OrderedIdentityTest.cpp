// The tuned threshold methods against the plain loops in tests/halftone/reference: every matrix
// and level count of interest, widths on both sides of the tuned loops' steps (48-pixel blocks in
// black and white, 16 pixels per channel), and contents that meet every value at every threshold.
// Byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "halftone/Halftone.h"
#include "tests/halftone/reference/ReferenceOrdered.h"
#include "tests/support/MethodCalls.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::Bgr;
using testing_support::Halftoned;
using testing_support::Method;
using testing_support::WithLevels;
using testing_support::WorkImage;

struct Pair {
    std::string name;
    Method tuned, reference;
};

constexpr std::int32_t kWidths[] = {1, 5, 15, 16, 17, 31, 33, 47, 64, 259};

// Row y holds the channel values 3x + y + k (mod 256) for its three channels k, so that over 16
// rows every value meets every threshold; then random bytes.
std::vector<WorkImage> Pictures(std::int32_t width) {
    const auto at = [](int x, int y, int k) { return static_cast<std::uint8_t>(3 * x + y + k); };
    return {
        testing_support::Generate(width, 272,
                                  [&](int x, int y) {
                                      return Bgr{at(x, y, 0), at(x, y, 1), at(x, y, 2)};
                                  }),
        testing_support::RandomBytes(width, 19, static_cast<std::uint32_t>(width) * 2654435761u)};
}

void ExpectSame(const Pair& pair, std::span<const std::int32_t> widths = kWidths) {
    SCOPED_TRACE(pair.name);
    for (const std::int32_t width : widths) {
        SCOPED_TRACE("width " + std::to_string(width));
        for (const WorkImage& input : Pictures(width))
            ASSERT_EQ(Halftoned(pair.tuned, input).bytes, Halftoned(pair.reference, input).bytes);
    }
}

// Around one and two of the 48-pixel blocks, and a width with a tail past several.
constexpr std::int32_t kMonoWidths[] = {1, 47, 48, 49, 96, 97, 259};

TEST(OrderedIdentityTest, BlackAndWhiteGiveTheReferenceBytes) {
    const Pair pairs[] = {
        {"2x2", halftone::OrderedMono2x2, reference::OrderedMono2x2},
        {"3x3", halftone::OrderedMono3x3, reference::OrderedMono3x3},
        {"4x4", halftone::OrderedMono4x4, reference::OrderedMono4x4},
        {"8x8", halftone::OrderedMono8x8, reference::OrderedMono8x8},
        {"16x16", halftone::OrderedMono16x16, reference::OrderedMono16x16},
    };
    for (const Pair& pair : pairs) ExpectSame(pair, kMonoWidths);
}

// The blue-noise mask's rows take blocks of 64 pixels, and 16 a step per channel in four steps.
constexpr std::int32_t kBlueNoiseWidths[] = {1, 15, 16, 17, 47, 63, 64, 65, 80, 127, 128, 129, 259};

TEST(OrderedIdentityTest, BlueNoiseMonoGivesTheReferenceBytes) {
    ExpectSame({"blue noise", halftone::BlueNoiseMono, reference::BlueNoiseMono}, kBlueNoiseWidths);
}

TEST(OrderedIdentityTest, FixedLevelCountsGiveTheReferenceBytes) {
    const Pair pairs[] = {
        {"3 bit", halftone::OrderedRgb3Bit, reference::OrderedRgb3Bit},
        {"6 bit", halftone::OrderedRgb6Bit, reference::OrderedRgb6Bit},
        {"9 bit", halftone::OrderedRgb9Bit, reference::OrderedRgb9Bit},
        {"12 bit", halftone::OrderedRgb12Bit, reference::OrderedRgb12Bit},
        {"15 bit", halftone::OrderedRgb15Bit, reference::OrderedRgb15Bit},
        {"18 bit", halftone::OrderedRgb18Bit, reference::OrderedRgb18Bit},
    };
    for (const Pair& pair : pairs) ExpectSame(pair);
}

// Steps of 256 down to 1, powers of two and others, top levels below 255, counts outside 1..256.
template <testing_support::LevelMethod Tuned, testing_support::LevelMethod Reference,
          std::int32_t... N>
std::vector<Pair> LevelPairs(const std::string& name) {
    return {{name + " N " + std::to_string(N), WithLevels<Tuned, N>, WithLevels<Reference, N>}...};
}

template <testing_support::LevelMethod Tuned, testing_support::LevelMethod Reference>
std::vector<Pair> EveryKindOfLevelCount(const std::string& name) {
    return LevelPairs<Tuned, Reference, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 15, 17, 63, 64, 100, 128,
                      129, 200, 255, 256, 257>(name);
}

TEST(OrderedIdentityTest, EveryKindOfLevelCountGivesTheReferenceBytes) {
    for (const Pair& pair :
         EveryKindOfLevelCount<halftone::OrderedRgbN, reference::OrderedRgbN>("16x16"))
        ExpectSame(pair);
}

TEST(OrderedIdentityTest, BlueNoiseGivesTheReferenceBytesForEveryKindOfLevelCount) {
    for (const Pair& pair :
         EveryKindOfLevelCount<halftone::BlueNoiseRgbN, reference::BlueNoiseRgbN>("blue noise"))
        ExpectSame(pair, kBlueNoiseWidths);
}

}  // namespace
