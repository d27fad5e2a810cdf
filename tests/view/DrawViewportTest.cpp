// The smooth fit against means worked out by hand, and the blocks' background.
#include <gtest/gtest.h>

#include <vector>

#include "view/DrawViewport.h"

namespace {

using surface::Pixel;
using view::Zoom;

// One row of gray values as a bottom-up picture (one row: bottom-up is top-down).
struct GrayRow {
    explicit GrayRow(const std::vector<std::uint8_t>& grays) {
        for (const std::uint8_t g : grays) bytes.insert(bytes.end(), {g, g, g});
    }
    surface::BottomUpPicture Picture() const {
        return {bytes.data(), static_cast<std::int32_t>(bytes.size() / 3), 1, bytes.size()};
    }
    std::vector<std::uint8_t> bytes;
};

std::vector<int> DrawnGrays(const surface::BottomUpPicture& picture, const view::Viewport& v,
                            int width, int height) {
    std::vector<Pixel> pixels(std::size_t(width) * height, 0);
    view::DrawViewport(picture, v, {0, 0, width, height}, {pixels.data(), width, height, width},
                       0xFF0000FFu);
    std::vector<int> grays;
    for (const Pixel p : pixels) grays.push_back(p == 0xFF0000FFu ? -1 : int(p & 0xFF));
    return grays;
}

TEST(DrawViewportTest, SmoothFitIsTheMeanOfWhatEachPixelCovers) {
    const view::Viewport smooth{Zoom::kFitSmooth, Zoom::kFitSmooth, 0, 0};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> picture;
        int width;
        std::vector<int> expected;
    } cases[] = {
        // [0, 1.5) and [1.5, 3): (2 x 0 + 255) / 3 and (255 + 2 x 90) / 3.
        {"three to two", {0, 255, 90}, 2, {85, 145}},
        {"two to one", {10, 21}, 1, {16}},  // 15.5 rounds up
        // The middle pixel is half of each: 127.5 rounds up.
        {"two to three", {0, 255}, 3, {0, 128, 255}},
        {"same size", {7, 200, 3}, 3, {7, 200, 3}},
        // Each screen pixel covers 7/3 picture pixels: [0, 7/3) = 0 + 1 + 1/3 of 2, ...
        {"seven to three", {30, 60, 90, 120, 150, 180, 210}, 3, {51, 120, 189}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GrayRow row(c.picture);
        EXPECT_EQ(DrawnGrays(row.Picture(), smooth, c.width, 1), c.expected);
    }
}

TEST(DrawViewportTest, SmoothFitAveragesRowsToo) {
    // 2 x 4 to 1 x 2: each screen pixel the mean of a 2 x 2 block; rows are stored bottom-up.
    const std::uint8_t rows[4][6] = {{4, 4, 4, 8, 8, 8},  // bottom row
                                     {0, 0, 0, 4, 4, 4},
                                     {100, 100, 100, 101, 101, 101},
                                     {102, 102, 102, 103, 103, 103}};  // top row
    const surface::BottomUpPicture picture{&rows[0][0], 2, 4, 6};
    EXPECT_EQ(DrawnGrays(picture, {Zoom::kFitSmooth, Zoom::kFitSmooth, 0, 0}, 1, 2),
              (std::vector<int>{102, 4}));  // 101.5 and 4 rounded
}

TEST(DrawViewportTest, BlocksLeaveTheBackgroundWhereThePictureEnds) {
    const GrayRow row({10, 20});
    // 3:1 from enlarged pixel -2: two background pixels, three of each picture pixel, background.
    EXPECT_EQ(DrawnGrays(row.Picture(), {Zoom::k3, Zoom::kFit, -2, 0}, 9, 1),
              (std::vector<int>{-1, -1, 10, 10, 10, 20, 20, 20, -1}));
    EXPECT_EQ(DrawnGrays(row.Picture(), {Zoom::k2, Zoom::kFit, 1, 1}, 4, 2),
              (std::vector<int>{10, 20, 20, -1, -1, -1, -1, -1}));
}

TEST(DrawViewportTest, SmoothShapeKeepingFitMeansInsideTheLetterbox) {
    // Four pixels into a 2 x 3 frame: a 2 x 1 rectangle on the middle row, each half the mean
    // of two pixels; -1 is the background.
    const std::vector<std::uint8_t> bytes = {0, 0, 0, 100, 100, 100, 200, 200, 200, 255, 255, 255};
    const surface::BottomUpPicture row{bytes.data(), 4, 1, bytes.size()};
    EXPECT_EQ(DrawnGrays(row, {Zoom::kFitShapeSmooth, Zoom::kFitShapeSmooth, 0, 0}, 2, 3),
              (std::vector<int>{-1, -1, 50, 228, -1, -1}));
    EXPECT_EQ(DrawnGrays(row, {Zoom::kFitShape, Zoom::kFitShape, 0, 0}, 2, 3),
              (std::vector<int>{-1, -1, 100, 255, -1, -1}));
}

// Each way of drawing reads a packed picture's lines only in the part it asks for: the screen
// shows what the same pixels as stored rows show.
TEST(DrawViewportTest, APackedPictureDrawsAsItsStoredRows) {
    for (const int depth : {1, 2, 3, 4, 8, 12, 16, 24}) {
        surface::PackedPicture packed;
        packed.width = 23;
        packed.height = 11;
        packed.depth = depth;
        std::uint32_t seed = 5;
        const auto next = [&] { return std::uint8_t((seed = seed * 1103515245u + 12345u) >> 23); };
        if (depth < 24)
            for (int i = 0; i < 3 << depth; ++i) packed.palette.push_back(next());
        for (std::size_t i = 0; i < packed.Stride() * 11; ++i) packed.bytes.push_back(next());
        std::vector<std::uint8_t> stored(23 * 3 * 11), scratch(23 * 3);
        for (int y = 0; y < 11; ++y) {
            const std::uint8_t* line = packed.Line(y, 0, 23, scratch.data());
            std::copy_n(line, 23 * 3, stored.data() + (10 - y) * 23 * 3);
        }
        const surface::BottomUpPicture rows{stored.data(), 23, 11, 23 * 3};
        for (const view::Viewport v : {view::Viewport{Zoom::kFit, Zoom::kFit, 0, 0},
                                       {Zoom::kFitSmooth, Zoom::kFitSmooth, 0, 0},
                                       {Zoom::k1, Zoom::kFit, 7, 3},
                                       {Zoom::k3, Zoom::kFit, -4, 20},
                                       {Zoom::k2, Zoom::kFit, 30, -3}}) {
            SCOPED_TRACE(testing::Message() << depth << " bits, zoom " << int(v.zoom));
            // Wider than the picture and narrower, a destination that starts off the target.
            for (const surface::Rect destination :
                 {surface::Rect{0, 0, 9, 5}, {-3, 1, 40, 17}, {2, -2, 7, 6}}) {
                std::vector<Pixel> fromRows(20 * 12, 1), fromPacked(20 * 12, 1);
                view::DrawViewport(rows, v, destination, {fromRows.data(), 20, 12, 20},
                                   0xFF0000FFu);
                view::DrawViewport(packed, v, destination, {fromPacked.data(), 20, 12, 20},
                                   0xFF0000FFu);
                EXPECT_EQ(fromPacked, fromRows);
            }
        }
    }
}

}  // namespace
