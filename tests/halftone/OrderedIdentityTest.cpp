// The tuned threshold methods against the plain loops in tests/halftone/reference: every threshold
// method of the table and level count of interest, widths on both sides of the tuned loops' steps
// (48-pixel blocks in black and white, 16 pixels per channel), and contents that meet every value
// at every threshold. Byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pipeline/MethodCodes.h"
#include "tests/halftone/reference/ReferenceOrdered.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::Bgr;
using testing_support::WorkImage;

using pipeline::MethodInfo;

// A threshold method of the table with a level count where it takes one.
struct Pair {
    std::string name;
    const MethodInfo* method;
    std::int32_t levelCount;
};

// Around the 16-pixel steps per channel, and the blue-noise mask's 64-pixel rows in four steps.
constexpr std::int32_t kWidths[] = {1, 5, 15, 16, 17, 31, 33, 47, 63, 64, 65, 80, 128, 129, 259};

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

WorkImage Tuned(const Pair& pair, WorkImage image) {
    EXPECT_EQ(pipeline::ApplyMethod(*pair.method, pair.levelCount, image.data(), image.width,
                                    image.height),
              pipeline::Applied::kRan);
    return image;
}

WorkImage Plain(reference::OrderedLoop loop, const Pair& pair, WorkImage image) {
    loop(image.data(), image.width, image.height, pair.levelCount);
    return image;
}

void ExpectSame(const Pair& pair, std::span<const std::int32_t> widths = kWidths) {
    SCOPED_TRACE(pair.name);
    const reference::OrderedLoop loop = reference::OrderedLoopOf(pair.method->function);
    ASSERT_NE(loop, nullptr) << "no plain loop for " << pair.method->function;
    for (const std::int32_t width : widths) {
        SCOPED_TRACE("width " + std::to_string(width));
        for (const WorkImage& input : Pictures(width))
            ASSERT_EQ(Tuned(pair, input).bytes, Plain(loop, pair, input).bytes);
    }
}

// The threshold methods of the table that pick, each once (count 0) unless it takes a count; the
// palette methods have identity tests of their own.
template <typename Pick>
std::vector<Pair> ThresholdPairs(Pick pick, std::span<const std::int32_t> counts = {}) {
    std::vector<Pair> pairs;
    for (const MethodInfo& method : pipeline::Methods()) {
        if (method.Diffuses() || method.NeedsPalette() || !pick(method)) continue;
        const std::string name(method.function);
        if (!method.TakesLevelCount())
            pairs.push_back({name, &method, 0});
        else
            for (const std::int32_t n : counts)
                pairs.push_back({name + " " + std::to_string(n), &method, n});
    }
    return pairs;
}

bool BlackAndWhite(const MethodInfo& m) {
    return m.output == pipeline::OutputKind::kBlackAndWhite;
}

// Around one and two of the 48-pixel blocks (64-pixel for the blue-noise mask), and a width with a
// tail past several.
constexpr std::int32_t kMonoWidths[] = {1, 47, 48, 49, 63, 64, 65, 96, 97, 127, 128, 129, 259};

TEST(OrderedIdentityTest, BlackAndWhiteGiveTheReferenceBytes) {
    const auto pairs = ThresholdPairs(BlackAndWhite);
    EXPECT_FALSE(pairs.empty());
    for (const Pair& pair : pairs) ExpectSame(pair, kMonoWidths);
}

TEST(OrderedIdentityTest, FixedLevelCountsGiveTheReferenceBytes) {
    const auto pairs = ThresholdPairs(
        [](const MethodInfo& m) { return !BlackAndWhite(m) && !m.TakesLevelCount(); });
    EXPECT_FALSE(pairs.empty());
    for (const Pair& pair : pairs) ExpectSame(pair);
}

// Steps of 256 down to 1, powers of two and others, top levels below 255, counts outside 1..256.
constexpr std::int32_t kCounts[] = {-1, 0,  1,  2,   3,   4,   5,   6,   7,   8,  15,
                                    17, 63, 64, 100, 128, 129, 200, 255, 256, 257};

TEST(OrderedIdentityTest, EveryKindOfLevelCountGivesTheReferenceBytes) {
    const auto pairs = ThresholdPairs(
        [](const MethodInfo& m) { return !BlackAndWhite(m) && m.TakesLevelCount(); }, kCounts);
    EXPECT_FALSE(pairs.empty());
    for (const Pair& pair : pairs) ExpectSame(pair);
}

}  // namespace
