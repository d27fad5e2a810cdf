// The zoom arithmetic: source rectangles per level, the clamp, steps, and the pixel under a point
// before and after a zoom.
#include <gtest/gtest.h>

#include <vector>

#include "view/DrawViewport.h"
#include "view/Viewport.h"

namespace {

using surface::Rect;
using surface::Size;
using view::Point;
using view::Viewport;
using view::Zoom;

// Tests the viewport arithmetic with a few fixed tables and then with combinations of pictures,
// frames, positions and pointer points. At builds a viewport from a zoom and an offset in enlarged
// pixels, and SomeViewports and SomePoints supply the combinations for a geometry. The last test
// ties the arithmetic to the drawing: it paints a picture whose colours encode coordinates and
// compares each screen pixel with what PixelAt names. Picture coordinates here run top-down,
// although the drawn bytes are stored bottom-up.
Viewport At(Zoom zoom, std::int64_t left, std::int64_t top) {
    return {zoom, Zoom::kFit, left, top};
}

struct SourceCase {
    const char* name;
    Viewport viewport;
    Size picture, frame;
    Rect source;
};

TEST(ViewportTest, SourceRectOfEachLevel) {
    // Partly visible blocks count in full. At 3:1 from 7 with a frame 511 wide, the first column
    // is 7 / 3 = 2 and the last is (7 + 510) / 3 = 172, so 171 columns. At 16:1 from -50 with a
    // frame 101 wide, the last is 50 / 16 = 3, so columns 0 to 3.
    const SourceCase cases[] = {
        {"fit: the whole picture",
         At(Zoom::kFit, 99, 99),
         {741, 500},
         {512, 447},
         {0, 0, 741, 500}},
        {"smooth fit too", At(Zoom::kFitSmooth, 0, 0), {37, 23}, {512, 447}, {0, 0, 37, 23}},
        {"1:1 at the origin", At(Zoom::k1, 0, 0), {741, 500}, {512, 447}, {0, 0, 512, 447}},
        {"1:1 at the far corner",
         At(Zoom::k1, 229, 53),
         {741, 500},
         {512, 447},
         {229, 53, 512, 447}},
        {"3:1 with partial blocks at both ends",
         At(Zoom::k3, 7, 2),
         {741, 500},
         {511, 447},
         {2, 0, 171, 150}},
        {"4:1, picture smaller than the frame",
         At(Zoom::k4, -182, -177),
         {37, 23},
         {512, 447},
         {0, 0, 37, 23}},
        {"16:1 over the left edge and the bottom",
         At(Zoom::k16, -50, 300),
         {37, 23},
         {101, 77},
         {0, 18, 4, 5}},
        {"6:1 odd sizes, first blocks cut", At(Zoom::k6, 5, 11), {13, 9}, {31, 17}, {0, 1, 6, 4}},
        {"2:1 beyond the picture", At(Zoom::k2, 1000, 0), {37, 23}, {101, 77}, {}},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(view::SourceRect(c.viewport, c.picture, c.frame), c.source);
    }
}

TEST(ViewportTest, ClampKeepsSomeOfThePictureInView) {
    const Size picture{37, 23}, frame{101, 77};
    // At 2:1 the picture is 74 pixels wide, so left stops at 73 with one enlarged column still in
    // view; top stops at -76, which leaves one row at the bottom of the 77-pixel frame.
    EXPECT_EQ(view::Clamped(At(Zoom::k2, 1000, -1000), picture, frame), At(Zoom::k2, 73, -76));
    EXPECT_EQ(view::Clamped(At(Zoom::k2, -5, 40), picture, frame), At(Zoom::k2, -5, 40));
    // A fit has no use for the offset, so clamping and panning leave it as it is.
    EXPECT_EQ(view::Clamped(At(Zoom::kFit, 1000, 1000), picture, frame),
              At(Zoom::kFit, 1000, 1000));
    // The picture follows the drag, so the offset moves the other way: 10 - 3 = 7 and 10 + 4 = 14.
    EXPECT_EQ(view::PanBy(At(Zoom::k4, 10, 10), 3, -4, picture, frame), At(Zoom::k4, 7, 14));
    EXPECT_EQ(view::PanBy(At(Zoom::kFit, 10, 10), 3, -4, picture, frame), At(Zoom::kFit, 10, 10));
}

TEST(ViewportTest, StepsWalkTheLevels) {
    EXPECT_EQ(view::StepIn(Zoom::kFit), Zoom::k1);
    EXPECT_EQ(view::StepIn(Zoom::kFitSmooth), Zoom::k1);
    EXPECT_EQ(view::StepIn(Zoom::k4), Zoom::k6);
    EXPECT_EQ(view::StepIn(Zoom::k16), Zoom::k16);
    // Below 1:1 comes a fit, and the second argument says which one.
    EXPECT_EQ(view::StepOut(Zoom::k1, Zoom::kFitSmooth), Zoom::kFitSmooth);
    EXPECT_EQ(view::StepOut(Zoom::k8, Zoom::kFit), Zoom::k6);
    EXPECT_EQ(view::StepOut(Zoom::kFit, Zoom::kFit), Zoom::kFit);
    EXPECT_EQ(view::ZoomOfBlock(6), Zoom::k6);
    EXPECT_EQ(view::ZoomOfBlock(5), std::nullopt);
    // Block size 0 is what BlockSize gives for the fits, so it cannot name a single level.
    EXPECT_EQ(view::ZoomOfBlock(0), std::nullopt);
}

struct Geometry {
    const char* name;
    Size picture, frame;
};

// Covers a picture larger than its frame, a smaller one, a single pixel, and one that exceeds the
// frame in width only.
const Geometry kGeometries[] = {
    {"photograph in the dialog's frame", {741, 500}, {512, 447}},
    {"small picture, odd frame", {37, 23}, {101, 77}},
    {"one pixel", {1, 1}, {9, 7}},
    {"wide and flat", {300, 2}, {64, 64}},
};

// A few positions at every k:1 level, and the fits.
std::vector<Viewport> SomeViewports(const Geometry& g) {
    std::vector<Viewport> result;
    for (const Zoom zoom : view::kZooms) {
        const int k = view::BlockSize(zoom);
        // The fits show the picture whatever the offset, so one viewport is enough for them.
        if (k == 0) {
            result.push_back(At(zoom, 0, 0));
            continue;
        }
        // Naming the pair type in the first element lets the others be bare braces. The third
        // offset puts the picture's middle column at the frame's left edge, and clamping pulls
        // back offsets that would lose the picture.
        for (const auto& [left, top] : {std::pair<std::int64_t, std::int64_t>{0, 0},
                                        {-7, 5},
                                        {std::int64_t{g.picture.width} * k / 2, 3}})
            result.push_back(view::Clamped(At(zoom, left, top), g.picture, g.frame));
    }
    return result;
}

std::vector<Point> SomePoints(Size frame) {
    // Points are zero-based, so the far corner is width - 1, height - 1. The offsets need a frame
    // at least 2 pixels each way.
    return {{0, 0},
            {frame.width - 1, frame.height - 1},
            {frame.width / 2, frame.height / 3},
            {frame.width / 3, frame.height - 2},
            {1, frame.height / 2}};
}

TEST(ViewportTest, ZoomKeepsThePointedPixelUnderThePointer) {
    for (const Geometry& g : kGeometries) {
        SCOPED_TRACE(g.name);
        for (const Viewport& from : SomeViewports(g)) {
            for (const Point at : SomePoints(g.frame)) {
                const auto pointed = view::PixelAt(from, g.picture, g.frame, at);
                // A point over the background names no pixel, so there is nothing for the zoom to
                // hold in place.
                if (!pointed) continue;
                for (const Zoom to : view::kZooms) {
                    // A fit places the picture by the frame alone and cannot keep a chosen pixel
                    // under the pointer.
                    if (view::IsFit(to)) continue;
                    SCOPED_TRACE(testing::Message()
                                 << view::ZoomName(from.zoom) << " at " << from.left << ", "
                                 << from.top << " to " << view::ZoomName(to) << ", pointer " << at.x
                                 << ", " << at.y);
                    const Viewport zoomed = view::ZoomTo(from, to, g.picture, g.frame, at);
                    EXPECT_EQ(zoomed.zoom, to);
                    // The test demands the same picture pixel, not one exact offset. For pixel 50
                    // under pointer column 50, any left from 150 to 153 at 4:1 would do, as left +
                    // 50 then lies in 200 to 203.
                    EXPECT_EQ(view::PixelAt(zoomed, g.picture, g.frame, at), pointed);
                }
            }
        }
    }
}

TEST(ViewportTest, AShapeKeepingFitIsTheLargestCentredRectangleOfThePicturesShape) {
    // The tighter side sets the scale and the spare space is halved downwards: 512 x 512 in 513 x
    // 448 becomes 448 x 448, with 65 / 2 = 32 to its left. For 1000 x 1 in 50 x 50 the height
    // would be 0.05 and is kept at 1.
    const struct Case {
        const char* name;
        Size picture, frame;
        surface::Rect area;
    } cases[] = {
        {"square photo in the dialog's frame", {512, 512}, {513, 448}, {32, 0, 448, 448}},
        {"wide picture: bands above and below", {300, 100}, {150, 150}, {0, 50, 150, 50}},
        {"rounded to nearest", {3, 2}, {10, 10}, {0, 1, 10, 7}},  // 6.67 -> 7
        {"odd pixel right and below", {1, 1}, {4, 3}, {0, 0, 3, 3}},
        {"a thread of a picture keeps a pixel", {1000, 1}, {50, 50}, {0, 24, 50, 1}},
        {"same shape: the whole frame", {40, 30}, {80, 60}, {0, 0, 80, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Zoom zoom : {Zoom::kFitShape, Zoom::kFitShapeSmooth})
            EXPECT_EQ(view::FitArea(zoom, c.picture, c.frame), c.area);
        EXPECT_EQ(view::FitArea(Zoom::kFit, c.picture, c.frame),
                  (surface::Rect{0, 0, c.frame.width, c.frame.height}));
    }
    // A picture without width has no shape to keep, so the area is empty.
    EXPECT_EQ(view::FitArea(Zoom::kFitShape, {0, 5}, {10, 10}), surface::Rect{});
}

TEST(ViewportTest, ZoomToAFitRemembersIt) {
    const Viewport smooth =
        view::ZoomTo(At(Zoom::k4, 5, 6), Zoom::kFitSmooth, {37, 23}, {101, 77}, {3, 3});
    EXPECT_EQ(smooth.zoom, Zoom::kFitSmooth);
    // At starts with fit set to kFit, so this value can only have come from the zoom.
    EXPECT_EQ(smooth.fit, Zoom::kFitSmooth);
}

// Each pixel's colour names its coordinates, so a drawing shows which pixel lands where.
std::vector<std::uint8_t> CoordinatePicture(Size size, std::size_t& stride) {
    // The caller needs the stride to describe the bytes, so it is handed back through the
    // reference.
    stride = (3 * static_cast<std::size_t>(size.width) + 3) / 4 * 4;
    std::vector<std::uint8_t> bytes(stride * static_cast<std::size_t>(size.height));
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            std::uint8_t* p =
                &bytes[static_cast<std::size_t>(size.height - 1 - y) * stride + 3 * x];
            // Blue is 1 in each pixel, which sets even pixel (0, 0) apart from a background with
            // blue 0. The row and column each go into one byte, so they repeat past 255.
            p[0] = 1, p[1] = static_cast<std::uint8_t>(y), p[2] = static_cast<std::uint8_t>(x);
        }
    return bytes;
}

// The readout's pixel is the pixel drawn there, at every level but the smooth fits (which draw
// means), the letterbox of a shape-keeping fit included, and at every point of the frame.
TEST(ViewportTest, PixelAtNamesThePixelDrawnThere) {
    constexpr surface::Pixel kBackground = 0xFF00FF00u;  // blue 0: no picture pixel has it
    for (const Geometry& g : kGeometries) {
        // Coordinates above 255 would not fit the colour bytes; this drops the 741 and 300 pixel
        // wide pictures.
        if (g.picture.width > 256 || g.picture.height > 256) continue;
        SCOPED_TRACE(g.name);
        std::size_t stride = 0;
        const std::vector<std::uint8_t> bytes = CoordinatePicture(g.picture, stride);
        const surface::BottomUpPicture picture{bytes.data(), g.picture.width, g.picture.height,
                                               stride};
        for (const Viewport& viewport : SomeViewports(g)) {
            if (view::IsSmooth(viewport.zoom)) continue;
            SCOPED_TRACE(testing::Message() << view::ZoomName(viewport.zoom) << " at "
                                            << viewport.left << ", " << viewport.top);
            // The pixels start at zero, alpha included, so one that DrawViewport never writes
            // matches neither a named pixel nor the background.
            std::vector<surface::Pixel> pixels(std::size_t(g.frame.width) * g.frame.height);
            view::DrawViewport(picture, viewport, {0, 0, g.frame.width, g.frame.height},
                               {pixels.data(), g.frame.width, g.frame.height, g.frame.width},
                               kBackground);
            // Counting gives one failure for a viewport instead of one for each wrong pixel.
            int mismatches = 0;
            for (int y = 0; y < g.frame.height; ++y)
                for (int x = 0; x < g.frame.width; ++x) {
                    const surface::Pixel drawn = pixels[std::size_t(y) * g.frame.width + x];
                    const auto pixel = view::PixelAt(viewport, g.picture, g.frame, {x, y});
                    // Rebuilds the colour CoordinatePicture gave that pixel: x 3, y 2 is
                    // 0xFF030201. Where PixelAt names none, the background must show.
                    const surface::Pixel named = pixel ? 0xFF000001u |
                                                             (surface::Pixel(pixel->x) << 16) |
                                                             (surface::Pixel(pixel->y) << 8)
                                                       : kBackground;
                    mismatches += drawn != named;
                }
            EXPECT_EQ(mismatches, 0);
        }
    }
}

}  // namespace
