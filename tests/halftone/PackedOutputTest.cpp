// The row bytes written from packed entries (error × 256 + output), four pixels a step where the
// processor allows and one at a time for the rest: every width up to a few steps, so that each
// split between the two is met, with errors of both signs in the entries.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "halftone/PackedOutput.h"

namespace {

std::vector<std::int32_t> Entries(std::int32_t width, std::int32_t seed) {
    std::vector<std::int32_t> entries;
    for (std::int32_t x = 0; x < width; ++x) {
        const std::int32_t output = (x * 37 + seed * 11) & 0xFF;
        const std::int32_t error = (x % 3 - 1) * (x * 13 + seed);
        entries.push_back(error * 256 + output);
    }
    return entries;
}

// The row sits between guard bytes, which must stay as they are.
constexpr std::size_t kGuard = 16;
constexpr std::uint8_t kGuardByte = 0xA5;

TEST(PackedOutputTest, GrayAndRgbRowsHoldTheLowBytesAndNothingBeyondTheRowChanges) {
    for (std::int32_t width = 0; width <= 19; ++width) {
        SCOPED_TRACE("width " + std::to_string(width));
        const std::size_t bytes = 3 * static_cast<std::size_t>(width);
        const std::vector<std::int32_t> e0 = Entries(width, 1), e1 = Entries(width, 2),
                                        e2 = Entries(width, 3);

        std::vector<std::uint8_t> gray(bytes + 2 * kGuard, kGuardByte);
        halftone::WriteGrayFromPacked(gray.data() + kGuard, e0.data(), width);
        std::vector<std::uint8_t> rgb(bytes + 2 * kGuard, kGuardByte);
        halftone::WriteRgbFromPacked(rgb.data() + kGuard, e0.data(), e1.data(), e2.data(), width);

        std::vector<std::uint8_t> expectedGray(gray.size(), kGuardByte), expectedRgb = expectedGray;
        for (std::int32_t x = 0; x < width; ++x) {
            const std::size_t at = kGuard + 3 * static_cast<std::size_t>(x);
            const auto low = [x](const std::vector<std::int32_t>& e) {
                return static_cast<std::uint8_t>(e[static_cast<std::size_t>(x)] & 0xFF);
            };
            expectedGray[at] = expectedGray[at + 1] = expectedGray[at + 2] = low(e0);
            expectedRgb[at] = low(e0);
            expectedRgb[at + 1] = low(e1);
            expectedRgb[at + 2] = low(e2);
        }
        EXPECT_EQ(gray, expectedGray);
        EXPECT_EQ(rgb, expectedRgb);
    }
}

}  // namespace
