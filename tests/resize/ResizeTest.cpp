// The area-average resize against a plain loop over every source pixel, the frame plans, and the
// held picture in its frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/MyDIB.h"
#include "platform/MemoryFile.h"
#include "resize/AreaRows.h"
#include "resize/ResizePicture.h"
#include "resize/ResizePlan.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::WorkImage;

// Each output pixel from its definition: the overlap of source pixel (i, j), spanning
// [i, i + 1) × [j, j + 1), with output pixel (x, y), spanning [x·W/w, (x + 1)·W/w) ×
// [y·H/h, (y + 1)·H/h), scaled by w·h to whole numbers; the weighted sum over the area W·H,
// rounded halves up.
WorkImage Reference(const WorkImage& in, int w, int h) {
    // Held as long long so that the products below, such as (x + 1) * W, are worked out in 64 bits
    // rather than in int.
    const long long W = in.width, H = in.height;
    // Length shared by two half-open intervals, clamped to 0 when they are apart, so the loops can
    // visit every source pixel without first finding which ones matter. For 3 columns to 2, output
    // column 0 spans [0, 3) and source column 1 spans [2, 4): the overlap is 1.
    const auto overlap = [](long long a0, long long a1, long long b0, long long b1) {
        return std::max(0LL, std::min(a1, b1) - std::max(a0, b0));
    };
    WorkImage out{w, h, std::vector<std::uint8_t>(std::size_t{3} * w * h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                // The weights of one output pixel add up to W·H whatever the sizes, so the sum
                // stays an exact integer and the only rounding is the final division.
                unsigned long long sum = 0;
                for (long long j = 0; j < H; ++j)
                    for (long long i = 0; i < W; ++i)
                        sum += static_cast<unsigned long long>(
                                   overlap(i * w, (i + 1) * w, x * W, (x + 1) * W) *
                                   overlap(j * h, (j + 1) * h, y * H, (y + 1) * H)) *
                               in.bytes[3 * (j * W + i) + c];
                const unsigned long long area = static_cast<unsigned long long>(W * H);
                // Adding half the divisor before the integer division rounds halves up: grays 0
                // and 1 to one pixel give sum 1 and area 2, so (2 + 2) / 4 = 1.
                out.bytes[3 * (std::size_t{1} * y * w + x) + c] =
                    static_cast<std::uint8_t>((2 * sum + area) / (2 * area));
            }
    return out;
}

// Feeds the source rows top to bottom and gathers what comes out. One push may yield no row when
// shrinking or several when enlarging, so the output grows by appending instead of being indexed
// by the input row.
WorkImage Resized(const WorkImage& in, int w, int h) {
    resize::AreaRows area(in.width, in.height, w, h);
    WorkImage out{w, h, {}};
    const resize::AreaRows::Emit emit = [&](const std::uint8_t* row) {
        out.bytes.insert(out.bytes.end(), row, row + 3 * w);
    };
    for (int y = 0; y < in.height; ++y)
        area.Push(in.bytes.data() + std::size_t{3} * in.width * y, emit);
    // There is no closing call: the last output row must have come out by the time the last source
    // row is pushed.
    EXPECT_EQ(area.Emitted(), h);
    return out;
}

TEST(AreaRows, AgreesWithThePlainLoopAtAwkwardSizes) {
    // Shrinking, enlarging and one of each at once (8 × 3 to 3 × 8), mostly with ratios that are
    // not whole, so that source pixels straddle output borders.
    const struct {
        int inW, inH, outW, outH;
    } cases[] = {
        {7, 5, 3, 2},  {37, 23, 8, 5},   {9, 9, 3, 3},     {17, 13, 1, 1},
        {10, 1, 3, 5}, {5, 7, 13, 11},   {1, 1, 4, 3},     {3, 2, 7, 7},
        {8, 3, 3, 8},  {31, 29, 29, 31}, {64, 48, 40, 30}, {2, 9, 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.inW) + "x" + std::to_string(c.inH) + " to " +
                     std::to_string(c.outW) + "x" + std::to_string(c.outH));
        const WorkImage in = testing_support::RandomBytes(c.inW, c.inH, 7);
        EXPECT_EQ(Resized(in, c.outW, c.outH).bytes, Reference(in, c.outW, c.outH).bytes);
    }
}

// In both cases each output pixel lies within a single source pixel, so its mean is that pixel's
// exact value and rounding plays no part.
TEST(AreaRows, KeepsThePictureAtItsSizeAndReplicatesWholeMultiples) {
    const WorkImage in = testing_support::Awkward(5, 4);
    EXPECT_EQ(Resized(in, 5, 4).bytes, in.bytes);
    const WorkImage up = Resized(in, 10, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(up.At(x, y), in.At(x / 2, y / 3)) << x << "," << y;
}

TEST(AreaRows, RoundsTheMeanHalvesUp) {
    // The means are 0.5, 1.5, 1/3, 2/3 and 254.5. The first would give 0 if halves went to even,
    // and the last must reach 255 without wrapping.
    const struct {
        std::vector<int> grays;
        int expected;
    } cases[] = {{{0, 1}, 1}, {{1, 2}, 2}, {{0, 0, 1}, 0}, {{0, 1, 1}, 1}, {{254, 255}, 255}};
    for (const auto& c : cases) {
        const WorkImage in =
            testing_support::FromGrays(static_cast<int>(c.grays.size()), 1, c.grays);
        EXPECT_EQ(testing_support::Grays(Resized(in, 1, 1)), std::vector<int>{c.expected});
    }
}

TEST(ResizePlan, FitLetterboxesFillCropsTheCentreStretchTakesAll) {
    using resize::Fit;
    // Rectangles are x, y, width, height: taken is in the source's pixels, placed in the frame's.
    // For 4000 × 6000 filling 160 × 144, the height kept is 4000 · 144 / 160 = 3600, and (6000 −
    // 3600) / 2 = 1200 rows are skipped above it.
    const struct {
        int w, h;
        resize::Frame frame;
        resize::Rect taken, placed;
    } cases[] = {
        // A 3:2 photo on an 800 × 480 panel: the 5:3 middle of it.
        {6000, 4000, {800, 480, Fit::kFill}, {0, 200, 6000, 3600}, {0, 0, 800, 480}},
        // On a 160 × 144 screen, whole: 160 × 106.7, rounded to 107, bands of 18 and 19.
        {6000, 4000, {160, 144, Fit::kFit}, {0, 0, 6000, 4000}, {0, 18, 160, 107}},
        {4000, 6000, {160, 144, Fit::kFit}, {0, 0, 4000, 6000}, {32, 0, 96, 144}},
        {4000, 6000, {160, 144, Fit::kFill}, {0, 1200, 4000, 3600}, {0, 0, 160, 144}},
        // A side never shrinks to nothing; an odd margin puts the extra pixel after.
        {1, 100, {10, 10, Fit::kFit}, {0, 0, 1, 100}, {4, 0, 1, 10}},
        {3, 1, {1, 1, Fit::kFill}, {1, 0, 1, 1}, {0, 0, 1, 1}},
        {7, 3, {7, 3, Fit::kFit}, {0, 0, 7, 3}, {0, 0, 7, 3}},
        {6000, 4000, {100, 100, Fit::kStretch}, {0, 0, 6000, 4000}, {0, 0, 100, 100}},
    };
    // Compared as text, so that a failure shows all four numbers of both rectangles together.
    const auto text = [](const resize::Rect& r) {
        return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" +
               std::to_string(r.x) + "+" + std::to_string(r.y);
    };
    for (const auto& c : cases) {
        const resize::Plan plan = resize::PlanFor(c.w, c.h, c.frame);
        EXPECT_EQ(text(plan.taken), text(c.taken)) << c.w << "x" << c.h;
        EXPECT_EQ(text(plan.placed), text(c.placed)) << c.w << "x" << c.h;
    }
}

TEST(ResizePicture, PlacesTheResizedPartOnWhite) {
    // 6 × 2, left third black, the rest a ramp: fit into 3 × 3 and fill 2 × 2.
    const WorkImage in = testing_support::FromGrays(6, 2,
                                                    {0, 0, 60, 80, 100, 120,  //
                                                     0, 0, 60, 80, 100, 120});
    // Fit averages pairs of columns into one row, 0, 70, 110, with a white row above and below.
    // Fill takes the middle two columns unscaled. Stretch averages threes: (0 + 0 + 60) / 3 = 20
    // and (80 + 100 + 120) / 3 = 100.
    const struct {
        resize::Frame frame;
        std::vector<int> grays;
    } cases[] = {
        {{3, 3, resize::Fit::kFit}, {255, 255, 255, 0, 70, 110, 255, 255, 255}},
        {{2, 2, resize::Fit::kFill}, {60, 80, 60, 80}},
        {{2, 1, resize::Fit::kStretch}, {20, 100}},
    };
    for (const auto& c : cases) {
        image::CMyDIB picture;
        const std::vector<std::uint8_t> bmp = testing_support::BuildBmp(in);
        platform::MemoryFile file(bmp);
        ASSERT_EQ(picture.Read(file), 1);
        ASSERT_EQ(picture.Take(resize::ResizePicture(picture, c.frame)), 1);
        picture.BitsToWork();
        WorkImage out{picture.GetWidth(), picture.GetHeight(), {}};
        // The work rows are read as one run of 3 bytes per pixel without fill bytes, which matters
        // at width 3, where a BMP row would be padded from 9 bytes to 12.
        out.bytes.assign(picture.GetWork(),
                         picture.GetWork() + std::size_t{3} * out.width * out.height);
        EXPECT_EQ(testing_support::Grays(out), c.grays);
    }
}

TEST(ResizePicture, AFrameWhoseRowsPassFourGibibytesIsRefused) {
    image::CMyDIB picture;
    const std::vector<std::uint8_t> bmp = testing_support::BuildBmp(testing_support::Awkward(2, 2));
    platform::MemoryFile file(bmp);
    ASSERT_EQ(picture.Read(file), 1);
    // The source is only 2 × 2, so the refusal has to come from the frame's size: 2^20 × 2^20
    // pixels of 3 bytes are 3 TiB. The failure travels inside the result, and Take reports it as 0
    // and leaves the reason in GetLastError.
    EXPECT_EQ(picture.Take(resize::ResizePicture(picture, {1 << 20, 1 << 20})), 0);
    EXPECT_EQ(picture.GetLastError().kind, image::LoadFailure::kTooLarge);
    EXPECT_NE(picture.GetLastError().message.find("--resize claims 1048576 x 1048576"),
              std::string::npos)
        << picture.GetLastError().message;
}

}  // namespace
