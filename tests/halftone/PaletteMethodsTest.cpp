// The palette methods against the document's worked examples and against plain loops written
// from the rules, on named and edge-sized palettes, whole, banded and on threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "halftone/BuiltInPalettes.h"
#include "halftone/NearestColour.h"
#include "halftone/PaletteMethods.h"
#include "halftone/Threads.h"
#include "halftone/ThresholdTables.h"
#include "parallel/ThreadPool.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/RenderRows.h"

namespace {

using halftone::Palette;
using halftone::Rgb;

Palette Named(const char* name) {
    return halftone::FindBuiltInPalette(name)->palette;
}

std::vector<std::uint8_t> Picture(const std::vector<Rgb>& pixels) {
    std::vector<std::uint8_t> work;
    for (const Rgb& p : pixels) work.insert(work.end(), {p.b, p.g, p.r});
    return work;
}

// The index of each pixel's colour in the palette, the first that matches.
std::vector<int> Indices(const std::vector<std::uint8_t>& work, const std::vector<Rgb>& colours) {
    std::vector<int> out;
    for (std::size_t i = 0; i < work.size(); i += 3) {
        const Rgb c{work[i + 2], work[i + 1], work[i]};
        out.push_back(
            static_cast<int>(std::find(colours.begin(), colours.end(), c) - colours.begin()));
    }
    return out;
}

TEST(BuiltInPaletteTest, SpreadsAndSizesAreThoseListed) {
    const struct {
        const char* name;
        std::size_t colours;
        std::int32_t spread;
    } cases[] = {{"bw", 2, 256},
                 {"bwr", 3, 256},
                 {"bwry", 4, 256},
                 {"gray4", 4, 86},
                 {"gray16", 16, 18},
                 {"acep7", 7, 256},
                 {"acep7-measured", 7, 162},
                 {"spectra6", 6, 256},
                 {"spectra6-measured", 6, 146},
                 {"gameboy", 4, 92},
                 {"cga", 4, 256},
                 {"ega", 16, 86},
                 {"pico8", 16, 74},
                 {"c64", 16, 75},
                 {"websafe", 216, 52}};
    EXPECT_EQ(halftone::BuiltInPalettes().size(), std::size(cases));
    for (const auto& c : cases) {
        const auto found = halftone::FindBuiltInPalette(c.name);
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(found->palette.colours.size(), c.colours) << c.name;
        EXPECT_EQ(halftone::SpreadOf(found->palette), c.spread) << c.name;
    }
    // websafe is its formula; the measured sets carry their nominal colours.
    const Palette websafe = Named("websafe");
    for (int i = 0; i < 216; ++i)
        EXPECT_EQ(websafe.colours[static_cast<std::size_t>(i)],
                  (Rgb{static_cast<std::uint8_t>(51 * (i / 36)),
                       static_cast<std::uint8_t>(51 * (i / 6 % 6)),
                       static_cast<std::uint8_t>(51 * (i % 6))}));
    EXPECT_EQ(Named("acep7-measured").device, Named("acep7").colours);
    EXPECT_EQ(Named("spectra6-measured").device, Named("spectra6").colours);
    EXPECT_TRUE(Named("acep7").device.empty());
    EXPECT_EQ(halftone::FindBuiltInPalette("ACEP7")->palette.name, "acep7");
    EXPECT_FALSE(halftone::FindBuiltInPalette("acep"));
    const halftone::PaletteBox box = halftone::BoxOf(Named("acep7-measured"));
    EXPECT_EQ(box.lo[2], 57);  // red
    EXPECT_EQ(box.lo[1], 48);
    EXPECT_EQ(box.lo[0], 57);
    EXPECT_EQ(box.hi[0], 255);
}

TEST(NearestColourTest, WorkedExampleAndTies) {
    const Palette acep7 = Named("acep7");
    const std::vector<Rgb> pixels = {{255, 255, 0},   {255, 192, 0},   {255, 191, 0},
                                     {128, 128, 128}, {255, 64, 0},    {255, 255, 128},
                                     {255, 255, 127}, {128, 0, 0},     {127, 0, 0},
                                     {0, 0, 0},       {255, 255, 255}, {200, 60, 20}};
    // yellow 5, orange 6, red 4, white 1, black 0
    const std::vector<int> expected = {5, 5, 6, 6, 4, 1, 5, 4, 0, 0, 1, 4};
    std::vector<std::uint8_t> work = Picture(pixels);
    halftone::NearestPalette(work.data(), 4, 3, {&acep7});
    EXPECT_EQ(Indices(work, acep7.colours), expected);
    // The yellow tie between white and red goes to whichever is listed first.
    const Palette bwr = Named("bwr");
    const Palette brw{"brw", {{0, 0, 0}, {255, 0, 0}, {255, 255, 255}}, {}};
    EXPECT_EQ(halftone::NearestColour(bwr)(0, 255, 255), 1);
    EXPECT_EQ(halftone::NearestColour(brw)(0, 255, 255), 1);
}

TEST(NearestColourTest, DeviceColoursFollowTheMeasuredChoice) {
    const Palette measured = Named("acep7-measured");
    const std::vector<Rgb> row = {{200, 60, 60}, {60, 180, 60}, {230, 200, 80}, {20, 20, 20}};
    std::vector<std::uint8_t> work = Picture(row);
    halftone::NearestPalette(work.data(), 4, 1, {&measured});
    EXPECT_EQ(Indices(work, measured.colours), (std::vector<int>{4, 2, 5, 0}));
    work = Picture(row);
    halftone::NearestPalette(work.data(), 4, 1, {&measured, true});
    EXPECT_EQ(work, Picture({{255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 0}}));
}

TEST(NearestColourTest, TheLookupIsTheFullScanEverywhere) {
    std::mt19937 random(7);
    std::vector<Palette> palettes;
    for (const auto& p : halftone::BuiltInPalettes()) palettes.push_back(p.palette);
    Palette one{"one", {{10, 200, 30}}, {}};
    Palette many{"random", {}, {}};
    for (int i = 0; i < 256; ++i)
        many.colours.push_back({static_cast<std::uint8_t>(random()),
                                static_cast<std::uint8_t>(random()),
                                static_cast<std::uint8_t>(random())});
    // Close colours and duplicates: cells with many candidates and exact ties.
    Palette close{"close", {}, {}};
    for (int i = 0; i < 40; ++i)
        close.colours.push_back({static_cast<std::uint8_t>(100 + i % 4),
                                 static_cast<std::uint8_t>(100 + i / 4 % 4),
                                 static_cast<std::uint8_t>(100 + i / 16)});
    close.colours.push_back(close.colours[3]);
    palettes.insert(palettes.end(), {one, many, close});
    for (const Palette& palette : palettes) {
        const halftone::NearestColour nearest(palette);
        for (int r = 0; r<256; r += palette.colours.size()> 200 ? 3 : 1)
            for (int g = 0; g < 256; g += 5)
                for (int b = 0; b < 256; b += 1)
                    ASSERT_EQ(nearest(b, g, r), halftone::NearestByScan(palette, b, g, r))
                        << palette.name << " " << r << " " << g << " " << b;
    }
}

TEST(OrderedPaletteTest, WorkedExampleWithBwr) {
    const Palette bwr = Named("bwr");
    std::vector<std::uint8_t> work = Picture(std::vector<Rgb>(12, Rgb{200, 100, 100}));
    halftone::OrderedPalette16x16(work.data(), 4, 3, {&bwr});
    // W R W R / R W K W / W R W R
    EXPECT_EQ(Indices(work, bwr.colours), (std::vector<int>{1, 2, 1, 2, 2, 1, 0, 1, 1, 2, 1, 2}));
}

TEST(OrderedPaletteTest, BlackAndWhiteIsTheMonoMatrixOnGrays) {
    const Palette bw = Named("bw");
    const std::int32_t w = 37, h = 21;
    std::vector<std::uint8_t> a(3 * w * h), b;
    for (std::size_t i = 0; i < a.size(); i += 3) a[i] = a[i + 1] = a[i + 2] = (i * 7 / 3) % 256;
    b = a;
    halftone::OrderedPalette16x16(a.data(), w, h, {&bw});
    halftone::OrderedMono16x16(b.data(), w, h);
    EXPECT_EQ(a, b);
    // On colour the three bytes are weighed, not their mean: (127, 128, 128) at (9, 8).
    std::vector<std::uint8_t> one(3 * 16 * 16);
    for (std::size_t i = 0; i < one.size(); i += 3) {
        one[i] = 128;
        one[i + 1] = 128;
        one[i + 2] = 127;
    }
    ASSERT_EQ(halftone::kThreshold16x16[9][8], 128);
    halftone::OrderedPalette16x16(one.data(), 16, 16, {&bw});
    EXPECT_EQ(one[3 * (8 * 16 + 9)], 255);
}

TEST(FloydSteinbergPaletteTest, SharesConserveAndFollowTheirRule) {
    for (std::int32_t e = -255; e <= 255; ++e)
        for (int edge = 0; edge < 8; ++edge) {
            const bool right = edge & 1, left = edge & 2, below = edge & 4;
            const halftone::FloydSteinbergShares s =
                halftone::FloydSteinbergConserving(e, right, left, below);
            const bool present[4] = {right, below && left, below, below && right};
            const int weights[4] = {7, 3, 5, 1};
            std::int32_t k = 0, sum = 0;
            for (int t = 0; t < 4; ++t) {
                if (!present[t]) {
                    EXPECT_EQ(s.share[t], 0);
                    continue;
                }
                k += weights[t];
                sum += s.share[t];
                // The floor or the ceiling of the ideal share.
                const double ideal = e * weights[t] / 16.0;
                EXPECT_LE(std::abs(s.share[t] - ideal), 1.0 - 1e-9) << e << " " << edge;
            }
            const std::int32_t m = std::abs(e * k);
            const std::int32_t p = (2 * m + 16) / 32 * (e < 0 ? -1 : 1);
            EXPECT_EQ(sum, p) << e << " " << edge;
        }
}

// A plain loop from the rule: whole planes, shares by the rule, the full scan.
std::vector<std::uint8_t> ReferenceFs(std::vector<std::uint8_t> work, std::int32_t w,
                                      std::int32_t h, const Palette& palette, bool device) {
    const halftone::PaletteBox box = halftone::BoxOf(palette);
    std::vector<std::int32_t> plane(static_cast<std::size_t>(3 * w * h));
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * w + x);
            std::int32_t v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = std::clamp(work[3 * i + c] + plane[3 * i + c], box.lo[c], box.hi[c]);
            const std::int32_t k = halftone::NearestByScan(palette, v[0], v[1], v[2]);
            const Rgb& out =
                (device ? palette.device : palette.colours)[static_cast<std::size_t>(k)];
            work[3 * i] = out.b;
            work[3 * i + 1] = out.g;
            work[3 * i + 2] = out.r;
            const Rgb& p = palette.colours[static_cast<std::size_t>(k)];
            for (int c = 0; c < 3; ++c) {
                const halftone::FloydSteinbergShares s = halftone::FloydSteinbergConserving(
                    v[c] - halftone::Channel(p, c), x + 1 < w, x > 0, y + 1 < h);
                const std::int32_t dx[4] = {1, -1, 0, 1}, dy[4] = {0, 1, 1, 1};
                for (int t = 0; t < 4; ++t) {
                    const std::int32_t tx = x + dx[t], ty = y + dy[t];
                    if (tx < 0 || tx >= w || ty >= h) continue;
                    plane[3 * static_cast<std::size_t>(ty * w + tx) + c] += s.share[t];
                }
            }
        }
    return work;
}

TEST(FloydSteinbergPaletteTest, ClampKeepsBlueOffWhite) {
    const Palette bwr = Named("bwr");
    std::vector<std::uint8_t> work = Picture(std::vector<Rgb>(4, Rgb{0, 0, 255}));
    ASSERT_EQ(halftone::FloydSteinbergPalette(work.data(), 4, 1, {&bwr}),
              halftone::Diffusion::kDone);
    EXPECT_EQ(Indices(work, bwr.colours), (std::vector<int>{0, 0, 0, 0}));
    // gameboy on pure blue: clamped to (15, 56, 48), the darkest green everywhere.
    const Palette gameboy = Named("gameboy");
    std::vector<std::uint8_t> blue = Picture(std::vector<Rgb>(64 * 19, Rgb{0, 0, 255}));
    ASSERT_EQ(halftone::FloydSteinbergPalette(blue.data(), 64, 19, {&gameboy}),
              halftone::Diffusion::kDone);
    EXPECT_EQ(Indices(blue, gameboy.colours), std::vector<int>(64 * 19, 0));
}

std::vector<std::uint8_t> Noise(std::int32_t w, std::int32_t h, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> work(3 * static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::size_t i = 0; i < work.size(); ++i)
        work[i] = static_cast<std::uint8_t>((i / 3 % 97) * 2 + random() % 60);
    return work;
}

// Every palette method through the render rows: whole, in bands, on one thread and on many, with
// the plain loop's bytes.
TEST(PaletteMethodsTest, RendersAgreeWithThePlainLoops) {
    std::vector<Palette> palettes;
    for (const char* name : {"bw", "bwr", "acep7", "acep7-measured", "gameboy", "pico8", "websafe"})
        palettes.push_back(Named(name));
    Palette many{"256", {}, {}};
    std::mt19937 random(3);
    for (int i = 0; i < 256; ++i)
        many.colours.push_back({static_cast<std::uint8_t>(random()),
                                static_cast<std::uint8_t>(random()),
                                static_cast<std::uint8_t>(random())});
    palettes.push_back(many);
    palettes.push_back({"one", {{90, 20, 200}}, {}});
    palettes.push_back({"two", {{250, 240, 10}, {3, 40, 90}}, {}});
    palettes.push_back({"dup", {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}}, {}});
    parallel::ThreadPool pool(4);
    const struct { std::int32_t w, h; } sizes[] = {{1, 1}, {1, 50}, {67, 1}, {53, 97}};
    for (const pipeline::MethodInfo& method : pipeline::Methods()) {
        if (!method.NeedsPalette()) continue;
        for (const Palette& palette : palettes)
            for (const bool device : {false, true}) {
                if (device && palette.device.empty()) continue;
                for (const auto& size : sizes) {
                    const std::vector<std::uint8_t> input = Noise(size.w, size.h, 11);
                    std::vector<std::uint8_t> expected = input;
                    if (method.code == 1030) {
                        expected = ReferenceFs(input, size.w, size.h, palette, device);
                    } else {
                        const std::int32_t r = halftone::SpreadOf(palette);
                        for (std::int32_t y = 0; y < size.h; ++y)
                            for (std::int32_t x = 0; x < size.w; ++x) {
                                std::uint8_t* p = expected.data() + 3 * (y * size.w + x);
                                const std::int32_t o =
                                    method.code == 1016
                                        ? ((128 - halftone::kThreshold16x16[x % 16][y % 16]) * r) >>
                                              8
                                        : 0;
                                const std::int32_t k = halftone::NearestByScan(
                                    palette, std::clamp(p[0] + o, 0, 255),
                                    std::clamp(p[1] + o, 0, 255), std::clamp(p[2] + o, 0, 255));
                                const Rgb& c =
                                    (device ? palette.device
                                            : palette.colours)[static_cast<std::size_t>(k)];
                                p[0] = c.b;
                                p[1] = c.g;
                                p[2] = c.r;
                            }
                    }
                    pipeline::RenderSpec renderSpec{&method, 0, false};
                    renderSpec.palette = std::make_shared<Palette>(palette);
                    renderSpec.device = device;
                    for (const std::int32_t band : {pipeline::RenderRows::kWholePicture, 48})
                        for (parallel::ThreadPool* threads :
                             {static_cast<parallel::ThreadPool*>(nullptr), &pool}) {
                            const halftone::ThreadPoolScope scope(threads);
                            std::vector<std::uint8_t> work = input;
                            pipeline::RenderRows rows(renderSpec, size.w, size.h, band);
                            ASSERT_EQ(rows.Start(), pipeline::Applied::kRan);
                            const std::int32_t step = band == 0 ? size.h : band;
                            for (std::int32_t y = 0; y < size.h; y += step)
                                ASSERT_EQ(rows.Rows(work.data() + 3 * y * size.w,
                                                    std::min(step, size.h - y)),
                                          pipeline::Applied::kRan);
                            ASSERT_EQ(work, expected)
                                << method.function << " " << palette.name << " " << size.w << "x"
                                << size.h << " band " << band << (threads ? " pool" : "");
                        }
                }
            }
    }
}

TEST(PaletteMethodsTest, WithoutAPaletteNothingRuns) {
    for (const pipeline::MethodInfo& method : pipeline::Methods()) {
        if (!method.NeedsPalette()) continue;
        std::vector<std::uint8_t> work = Noise(5, 5, 1);
        const std::vector<std::uint8_t> before = work;
        EXPECT_EQ(pipeline::ApplyMethod(method, 0, work.data(), 5, 5),
                  pipeline::Applied::kNoMethod);
        pipeline::RenderRows rows(pipeline::RenderSpec{&method, 0, false}, 5, 5, 48);
        EXPECT_EQ(rows.Start(), pipeline::Applied::kNoMethod);
        EXPECT_EQ(work, before);
    }
}

}  // namespace
