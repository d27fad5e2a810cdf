// A packed picture unpacks to the work image it came from, pixel for pixel and in any part of a
// line, in the smallest form its colours allow.
#include <gtest/gtest.h>

#include "image/PackPicture.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::Bgr;
using testing_support::WorkImage;

// A picture of exactly count colours (at least count pixels), strewn so that neighbours differ.
WorkImage OfColours(int width, int height, int count, bool blackAndWhite) {
    return testing_support::Generate(width, height, [&](int x, int y) {
        const int i = (y * width + x) * 7 % count;
        if (blackAndWhite) return i ? Bgr{255, 255, 255} : Bgr{0, 0, 0};
        // Channels that combine in many ways, so the index is not simply a gray value.
        return Bgr{std::uint8_t(i * 37), std::uint8_t((i >> 8) * 99 + 1), std::uint8_t(255 - i)};
    });
}

TEST(PackPictureTest, UnpacksToTheWorkImageInTheSmallestForm) {
    struct Case {
        int colours;
        bool blackAndWhite;
        int depth;
    };
    for (const Case c : {Case{1, true, 1},
                         {2, true, 1},
                         {1, false, 1},
                         {2, false, 1},
                         {3, false, 2},
                         {4, false, 2},
                         {5, false, 4},
                         {16, false, 4},
                         {17, false, 8},
                         {256, false, 8},
                         {257, false, 24}}) {
        // Widths that end a line inside a byte at every depth, and one that fills it.
        for (const int width : {1, 7, 9, 13, 64}) {
            // Enough pixels for every colour to appear.
            const int height = 257 / width + 3;
            SCOPED_TRACE(testing::Message() << c.colours << " colours, width " << width);
            const WorkImage work = OfColours(width, height, c.colours, c.blackAndWhite);
            const platform::PackedPicture packed =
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
