// A packed picture unpacks to the work image it came from, pixel for pixel and in any part of a
// line, in the smallest form its colours (or its channels' values) allow.
#include <gtest/gtest.h>

#include "image/PackPicture.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::Bgr;
using testing_support::WorkImage;

enum class Kind { kBlackWhite, kMixed, kLevels, kOddLevels, kEveryValue };

// A picture of exactly count colours (at least count pixels), strewn so that neighbours differ.
WorkImage OfColours(int width, int height, int count, Kind kind) {
    return testing_support::Generate(width, height, [&](int x, int y) {
        const int i = (y * width + x) * 7 % count;
        switch (kind) {
            case Kind::kBlackWhite:
                return i ? Bgr{255, 255, 255} : Bgr{0, 0, 0};
            case Kind::kLevels:  // 16 values a channel
                return Bgr{std::uint8_t((i & 15) * 17), std::uint8_t((i >> 4 & 15) * 17),
                           std::uint8_t((i >> 8) * 17)};
            case Kind::kOddLevels:  // 10, 6 and 5 values, no power of two
                return Bgr{std::uint8_t(i % 10 * 25), std::uint8_t(i / 10 % 6 * 40),
                           std::uint8_t(i / 60 * 50)};
            case Kind::kEveryValue:  // 256 values a channel: no fewer bits than the bytes
                return Bgr{std::uint8_t(i), std::uint8_t(i * 7), std::uint8_t(i * 13 + i / 256)};
            case Kind::kMixed:
                break;
        }
        // Channels that combine in many ways, so the index is not simply a gray value.
        return Bgr{std::uint8_t(i * 37), std::uint8_t((i >> 8) * 99 + 1), std::uint8_t(255 - i)};
    });
}

TEST(PackPictureTest, UnpacksToTheWorkImageInTheSmallestForm) {
    struct Case {
        int colours;
        Kind kind;
        int depth;
    };
    const Kind bw = Kind::kBlackWhite, mixed = Kind::kMixed;
    for (const Case c : {Case{1, bw, 1},
                         {2, bw, 1},
                         {1, mixed, 1},
                         {2, mixed, 1},
                         {3, mixed, 2},
                         {4, mixed, 2},
                         {5, mixed, 3},
                         {16, mixed, 4},
                         {17, mixed, 5},
                         {256, mixed, 8},
                         // 256 blues, 2 greens, 256 reds
                         {257, mixed, 17},
                         {4096, Kind::kLevels, 12},
                         {300, Kind::kOddLevels, 9},
                         {300, Kind::kEveryValue, 24}}) {
        // Widths that end a line inside a byte at every depth, and one that fills it.
        for (const int width : {1, 7, 9, 13, 64}) {
            // Enough pixels for every colour to appear.
            const int height = c.colours / width + 3;
            SCOPED_TRACE(testing::Message() << c.colours << " colours, width " << width);
            const WorkImage work = OfColours(width, height, c.colours, c.kind);
            const surface::PackedPicture packed =
                image::PackPicture(work.bytes.data(), width, height, nullptr);
            EXPECT_EQ(packed.depth, c.depth);
            EXPECT_EQ(packed.bytes.size(), packed.Stride() * std::size_t(height));
            std::vector<std::uint8_t> scratch(3 * std::size_t(width), 0xEE);
            for (int y = 0; y < height; ++y) {
                const std::uint8_t* line = packed.Line(y, 0, width, scratch.data());
                ASSERT_TRUE(std::equal(line, line + 3 * width, work.bytes.data() + 3 * y * width))
                    << "line " << y;
            }
            // A part of a line is that part alone; the rest of scratch is left as it was.
            if (width < 9 || c.depth == 24) continue;
            std::fill(scratch.begin(), scratch.end(), 0xEE);
            const std::uint8_t* line = packed.Line(1, 3, width - 2, scratch.data());
            EXPECT_TRUE(
                std::equal(line + 9, line + 3 * (width - 2), work.bytes.data() + 3 * width + 9));
            EXPECT_EQ(scratch[8], 0xEE);
            EXPECT_EQ(scratch[3 * (width - 2)], 0xEE);
        }
    }
}

}  // namespace
