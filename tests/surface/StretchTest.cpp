// The nearest-neighbour stretch that every drawing surface uses.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "surface/DrawingSurface.h"
#include "surface/MemorySurface.h"
#include "tests/support/TestPictures.h"

namespace {

// Checks StretchPicture by drawing small generated pictures on a MemorySurface and reading the
// pixels back. Stored turns a top-down work image into padded bottom-up rows, Rows hands these
// over by pointer, and PixelOf gives the surface colour to expect for a work pixel. Expected
// colours are therefore looked up in top-down work coordinates, while the source rectangle given
// to the stretch counts its rows from the bottom line.
surface::BottomUpPicture Rows(const std::vector<std::uint8_t>& bottomUp, std::int32_t w,
                              std::int32_t h, std::size_t stride) {
    return {bottomUp.data(), w, h, stride};
}

// Stored rows of a work image (top-down, no fill) as a BMP keeps them: bottom line first, padded.
struct Stored {
    explicit Stored(const testing_support::WorkImage& work)
        : width(work.width), height(work.height) {
        // Rounds the row length up to a multiple of 4 bytes: 5 pixels take 15 bytes and get a
        // stride of 16, while 4 pixels take exactly 12.
        stride = (3 * static_cast<std::size_t>(width) + 3) / 4 * 4;
        // The filler survives only in the padding, so reading rows without regard to the stride
        // would bring in bytes that belong to no pixel.
        bytes.assign(stride * static_cast<std::size_t>(height), 0xA5);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const testing_support::Bgr p = work.At(x, y);
                std::uint8_t* out =
                    bytes.data() + stride * static_cast<std::size_t>(height - 1 - y) + 3 * x;
                out[0] = p.b, out[1] = p.g, out[2] = p.r;
            }
    }
    // The picture points into bytes, so this object must outlive it.
    surface::BottomUpPicture Picture() const { return Rows(bytes, width, height, stride); }
    std::int32_t width, height;
    std::size_t stride;
    std::vector<std::uint8_t> bytes;
};

// Full alpha on top, then red, green and blue downwards: b 1, g 2, r 3 gives 0xFF030201.
surface::Pixel PixelOf(testing_support::Bgr p) {
    return 0xFF000000u | (surface::Pixel{p.r} << 16) | (surface::Pixel{p.g} << 8) | p.b;
}

TEST(StretchTest, WholePictureScalesEachDirectionByItsOwnFactorWithoutBlending) {
    const testing_support::WorkImage work = testing_support::Awkward(5, 3);
    const Stored stored(work);
    // The expected source index is the one under the target pixel's centre. For 5 columns onto 2,
    // the centres lie at 0.5 * 2.5 = 1.25 and 1.5 * 2.5 = 3.75, hence columns 1 and 3.
    const struct {
        const char* name;
        surface::Size target;
        // Source column and row (top-down) that target pixel (x, y) shows.
        std::int32_t (*column)(std::int32_t x);
        std::int32_t (*row)(std::int32_t y);
    } cases[] = {
        {"OneToOne", {5, 3}, [](std::int32_t x) { return x; }, [](std::int32_t y) { return y; }},
        {"ThreeByTwo",
         {15, 6},
         [](std::int32_t x) { return x / 3; },
         [](std::int32_t y) { return y / 2; }},
        // 5 columns onto 2: each target pixel shows the column under its centre.
        {"ReducedInX",
         {2, 3},
         [](std::int32_t x) { return 2 * x + 1; },
         [](std::int32_t y) { return y; }},
        // 3 rows onto 1: the middle row, not the top one.
        {"ReducedInY", {5, 1}, [](std::int32_t x) { return x; }, [](std::int32_t) { return 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        surface::MemorySurface surface(c.target);
        surface.StretchPicture({0, 0, c.target.width, c.target.height}, {0, 0, 5, 3},
                               stored.Picture());
        for (std::int32_t y = 0; y < c.target.height; ++y)
            for (std::int32_t x = 0; x < c.target.width; ++x)
                ASSERT_EQ(surface.At(x, y), PixelOf(work.At(c.column(x), c.row(y))))
                    << x << ", " << y;
    }
}

TEST(StretchTest, OddScalesShowOnlySourceColours) {
    const testing_support::WorkImage work = testing_support::Awkward(7, 5);
    const Stored stored(work);
    // Neither 19 / 7 nor 13 / 5 is whole, so blocks differ in size; the test asks only that each
    // drawn colour occurs in the source, not where it lands.
    std::set<surface::Pixel> source;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) source.insert(PixelOf(work.At(x, y)));
    surface::MemorySurface surface({19, 13});
    surface.StretchPicture({0, 0, 19, 13}, {0, 0, 7, 5}, stored.Picture());
    for (const surface::Pixel p : surface.Pixels({0, 0, 19, 13}))
        ASSERT_TRUE(source.contains(p)) << std::hex << p;
}

TEST(StretchTest, SourceRowsCountFromTheBottomAndOutputIsClipped) {
    const testing_support::WorkImage work = testing_support::Awkward(4, 3);
    const Stored stored(work);
    surface::MemorySurface surface({6, 4});
    // Source row 0 is the bottom line: it fills the destination, which hangs over the left edge.
    surface.StretchPicture({-2, 1, 8, 2}, {0, 0, 4, 1}, stored.Picture());
    EXPECT_EQ(surface.At(0, 1), PixelOf(work.At(1, 2)));
    EXPECT_EQ(surface.At(5, 2), PixelOf(work.At(3, 2)));
    EXPECT_EQ(surface.At(0, 0), surface::MemorySurface::kUnpainted);
    EXPECT_EQ(surface.At(0, 3), surface::MemorySurface::kUnpainted);
}

TEST(StretchTest, EmptyRectanglesAndSourcesOutsideThePictureDrawNothing) {
    const Stored stored(testing_support::Awkward(4, 3));
    const struct {
        const char* name;
        surface::Rect destination, source;
    } cases[] = {
        {"ZeroWidth", {0, 0, 0, 4}, {0, 0, 4, 3}},
        {"NegativeHeight", {0, 0, 4, -4}, {0, 0, 4, 3}},
        {"EmptySource", {0, 0, 4, 4}, {0, 0, 0, 3}},
        {"SourceBeyondThePicture", {0, 0, 4, 4}, {10, 10, 4, 3}},
        {"DestinationOffTheSurface", {100, 100, 4, 4}, {0, 0, 4, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        surface::MemorySurface surface({4, 4});
        surface.StretchPicture(c.destination, c.source, stored.Picture());
        // All 16 pixels are compared, so a single stray write fails the case.
        const std::vector<surface::Pixel> untouched(16, surface::MemorySurface::kUnpainted);
        EXPECT_EQ(surface.Pixels({0, 0, 4, 4}), untouched);
    }
}

}  // namespace
