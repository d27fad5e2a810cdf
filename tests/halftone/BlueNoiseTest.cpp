// The blue-noise mask and its two methods: the shipped table against the mask file's digest, the
// document's worked examples, and what flat pictures come out as.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "halftone/BlueNoiseMask.h"
#include "halftone/Halftone.h"
#include "tests/support/MethodCalls.h"
#include "tests/support/Sha256.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::Bgr;
using testing_support::WorkImage;

std::int32_t Rank(int x, int y) {
    return halftone::kBlueNoise64x64[64 * y + x];
}

std::int32_t Threshold(int x, int y) {
    return halftone::BlueNoiseThreshold(Rank(x, y));
}

// The table written out as the mask file is: 64 lines of 64 ranks, single spaces, line feeds.
TEST(BlueNoiseTest, TheTableIsTheMaskFile) {
    EXPECT_EQ(testing_support::Sha256Hex("abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    std::string text;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) text += std::to_string(Rank(x, y)) + (x < 63 ? " " : "\n");
    EXPECT_EQ(testing_support::Sha256Hex(text),
              "2be9b8eece35585b94841f268460feeee93b84f67bef93037ce99d5630ade788");
}

// Every threshold lies on 16 cells, but 8, 24, ... 248 on 17; row first, as the worked example
// has it ((1, 0) and (0, 1) would swap in a table read column first).
TEST(BlueNoiseTest, ThresholdsOfTheRanks) {
    const std::pair<std::pair<int, int>, std::int32_t> cells[] = {
        {{0, 0}, 23}, {{1, 0}, 47}, {{2, 0}, 161}, {{0, 1}, 254}, {{1, 1}, 112}, {{2, 1}, 184},
    };
    for (const auto& [cell, t] : cells)
        EXPECT_EQ(Threshold(cell.first, cell.second), t) << cell.first << ", " << cell.second;
    std::vector<int> cellsOf(256);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) ++cellsOf[Threshold(x, y)];
    EXPECT_EQ(cellsOf[0], 0);
    for (int t = 1; t <= 255; ++t) EXPECT_EQ(cellsOf[t], t % 16 == 8 ? 17 : 16) << t;
}

TEST(BlueNoiseTest, WorkedExamples) {
    WorkImage mono = testing_support::Gray(3, 2, 100);
    halftone::BlueNoiseMono(mono.data(), 3, 2);
    EXPECT_EQ(testing_support::Grays(mono), (std::vector<int>{255, 255, 0, 0, 0, 0}));

    WorkImage rgb = testing_support::Uniform(3, 2, Bgr{120, 200, 255});
    halftone::BlueNoiseRgbN(rgb.data(), 3, 2, 3);
    const Bgr expected[] = {{85, 170, 255},  {85, 170, 255}, {170, 170, 255},
                            {170, 255, 255}, {85, 170, 255}, {170, 255, 255}};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rgb.At(i % 3, i / 3), expected[i]) << i;
}

// A flat gray g turns round(4096 × g / 255) cells of each tile white; the cells of the lowest
// ranks first, in every tile: a picture of 2 × 2 tiles and a bit, so that the tiling shows.
TEST(BlueNoiseTest, FlatGraysTurnTheirShareOfEachTileWhite) {
    const std::pair<int, int> whiteCells[] = {{0, 0},      {1, 16},     {16, 257},  {127, 2040},
                                              {128, 2056}, {254, 4080}, {255, 4096}};
    const int size = 2 * 64 + 5;
    for (const auto& [gray, white] : whiteCells) {
        SCOPED_TRACE("gray " + std::to_string(gray));
        WorkImage picture = testing_support::Gray(size, size, static_cast<std::uint8_t>(gray));
        halftone::BlueNoiseMono(picture.data(), size, size);
        int whiteInFirstTile = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const bool isWhite = picture.At(x, y).b == 255;
                ASSERT_EQ(isWhite, Rank(x % 64, y % 64) < white) << x << ", " << y;
                if (x < 64 && y < 64) whiteInFirstTile += isWhite;
            }
        EXPECT_EQ(whiteInFirstTile, white);
    }
    // The 16 cells of threshold 1, as the document lists them.
    const std::set<std::pair<int, int>> rankBelow16 = {
        {2, 33},  {3, 10},  {3, 59},  {14, 18}, {15, 32}, {20, 42}, {22, 53}, {27, 10},
        {31, 41}, {35, 59}, {41, 15}, {42, 46}, {51, 59}, {52, 7},  {54, 23}, {59, 42}};
    std::set<std::pair<int, int>> found;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (Rank(x, y) < 16) found.insert({x, y});
    EXPECT_EQ(found, rankBelow16);
}

// Per channel: N = 256 leaves every value, N = 1 keeps black and white, and where N × S < 255
// the top level holds white down to N × S.
TEST(BlueNoiseTest, LevelCountsAtTheEnds) {
    const WorkImage random = testing_support::RandomBytes(131, 70, 7);
    WorkImage same = random;
    halftone::BlueNoiseRgbN(same.data(), same.width, same.height, 256);
    EXPECT_EQ(same.bytes, random.bytes);

    struct Case {
        std::int32_t levels;
        std::uint8_t in, out;
    };
    const Case cases[] = {{1, 255, 255}, {1, 0, 0}, {100, 255, 200}, {7, 255, 252}};
    for (const Case& c : cases) {
        SCOPED_TRACE("N " + std::to_string(c.levels) + ", value " + std::to_string(c.in));
        WorkImage flat = testing_support::Gray(70, 66, c.in);
        halftone::BlueNoiseRgbN(flat.data(), flat.width, flat.height, c.levels);
        EXPECT_EQ(flat.bytes, testing_support::Gray(70, 66, c.out).bytes);
    }

    // A gray picture stays gray: each channel meets the same threshold.
    WorkImage gray = testing_support::Generate(130, 67, [](int x, int y) {
        const auto v = static_cast<std::uint8_t>(x + 3 * y);
        return Bgr{v, v, v};
    });
    halftone::BlueNoiseRgbN(gray.data(), gray.width, gray.height, 5);
    for (int y = 0; y < gray.height; ++y)
        for (int x = 0; x < gray.width; ++x) {
            const Bgr p = gray.At(x, y);
            ASSERT_TRUE(p.b == p.g && p.g == p.r) << x << ", " << y;
        }
}

}  // namespace
