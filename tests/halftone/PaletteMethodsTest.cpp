// The palette methods against the document's worked examples and against plain loops written
// from the rules, on named and edge-sized palettes, whole, banded and on threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "halftone/BlueNoiseMask.h"
#include "halftone/BuiltInPalettes.h"
#include "halftone/LinearLight.h"
#include "halftone/LinearNearestColour.h"
#include "halftone/NearestColour.h"
#include "halftone/PaletteMethods.h"
#include "halftone/Threads.h"
#include "halftone/ThresholdTables.h"
#include "parallel/ThreadCount.h"
#include "parallel/ThreadPool.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/RenderRows.h"
#include "tests/halftone/reference/ReferenceConserving.h"

namespace {

using halftone::Palette;
using halftone::Rgb;

// Copies a palette out of the built-in list. The lookup's result is dereferenced unchecked, so the
// name must be a listed one; BuiltInPaletteTest asserts that each name in its table is found.
Palette Named(const char* name) {
    return halftone::FindBuiltInPalette(name)->palette;
}

// Colours are written red, green, blue in the tests but stored blue first, the order the methods
// work in: {200, 100, 100} becomes the bytes 100, 100, 200.
std::vector<std::uint8_t> Picture(const std::vector<Rgb>& pixels) {
    std::vector<std::uint8_t> work;
    for (const Rgb& p : pixels) work.insert(work.end(), {p.b, p.g, p.r});
    return work;
}

// The index of each pixel's colour in the palette, the first that matches.
std::vector<int> Indices(const std::vector<std::uint8_t>& work, const std::vector<Rgb>& colours) {
    // A colour that is not in the palette gets the index colours.size(), so a stray output shows
    // as a mismatch: 3 for a three-colour palette. A repeated colour is reported under its first
    // index, so comparing indices cannot tell which copy a method chose.
    std::vector<int> out;
    for (std::size_t i = 0; i < work.size(); i += 3) {
        const Rgb c{work[i + 2], work[i + 1], work[i]};
        out.push_back(
            static_cast<int>(std::find(colours.begin(), colours.end(), c) - colours.begin()));
    }
    return out;
}

// Each row gives a palette's colour count and the spread that scales the threshold offsets. A
// changed spread moves the output of the ordered and blue-noise palette methods, so the worked
// examples further down depend on these numbers too.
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
    // The sizes must agree, so a palette added to the built-in list fails here until it has a row
    // above.
    EXPECT_EQ(halftone::BuiltInPalettes().size(), std::size(cases));
    for (const auto& c : cases) {
        const auto found = halftone::FindBuiltInPalette(c.name);
        ASSERT_TRUE(found) << c.name;
        EXPECT_EQ(found->palette.colours.size(), c.colours) << c.name;
        EXPECT_EQ(halftone::SpreadOf(found->palette), c.spread) << c.name;
    }
    // websafe is its formula; the measured sets carry their nominal colours.
    const Palette websafe = Named("websafe");
    // The index is read as three base-6 digits, red first, each a step of 51: entry 37 is 1, 0, 1
    // and so (51, 0, 51), and entry 215 is 5, 5, 5, or white.
    for (int i = 0; i < 216; ++i)
        EXPECT_EQ(websafe.colours[static_cast<std::size_t>(i)],
                  (Rgb{static_cast<std::uint8_t>(51 * (i / 36)),
                       static_cast<std::uint8_t>(51 * (i / 6 % 6)),
                       static_cast<std::uint8_t>(51 * (i % 6))}));
    // The measured sets hold two colour lists in the same order: what the choice is made from, and
    // the nominal colours that device output writes. A plain palette leaves the second list empty.
    EXPECT_EQ(Named("acep7-measured").device, Named("acep7").colours);
    EXPECT_EQ(Named("spectra6-measured").device, Named("spectra6").colours);
    EXPECT_TRUE(Named("acep7").device.empty());
    // Lookup ignores case but gives back the name as stored, and a mere prefix of a name finds
    // nothing.
    EXPECT_EQ(halftone::FindBuiltInPalette("ACEP7")->palette.name, "acep7");
    EXPECT_FALSE(halftone::FindBuiltInPalette("acep"));
    // The box holds the lowest and highest value of each channel, in the byte order of the work
    // picture: 0 is blue, 1 green and 2 red. The diffusion loop below indexes it with the same
    // channel number as the picture's bytes.
    const halftone::PaletteBox box = halftone::BoxOf(Named("acep7-measured"));
    EXPECT_EQ(box.lo[2], 57);  // red
    EXPECT_EQ(box.lo[1], 48);
    EXPECT_EQ(box.lo[0], 57);
    EXPECT_EQ(box.hi[0], 255);
}

// Several pixels sit one step either side of a border, where a slightly wrong distance would show:
// green 192 is still yellow but 191 is orange, blue 128 beside full red and green is white but 127
// is yellow, and red 128 is red but 127 is black.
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
    // In linear light: (255, 192, 0) is orange, mid gray and (128, 0, 0) black, (255, 255, 128)
    // yellow.
    work = Picture(pixels);
    halftone::MethodOptions linear;
    linear.linear = true;
    halftone::NearestPalette(work.data(), 4, 3, {&acep7}, linear);
    EXPECT_EQ(Indices(work, acep7.colours), (std::vector<int>{5, 6, 6, 0, 4, 5, 5, 0, 0, 0, 1, 4}));
    // The yellow tie between white and red goes to whichever is listed first.
    const Palette bwr = Named("bwr");
    // The same three colours as bwr with red listed before white. Index 1 is therefore white in
    // one and red in the other, and both checks below expect 1. The lookup takes its arguments
    // blue first, so (0, 255, 255) is yellow.
    const Palette brw{"brw", {{0, 0, 0}, {255, 0, 0}, {255, 255, 255}}, {}};
    EXPECT_EQ(halftone::NearestColour(bwr)(0, 255, 255), 1);
    EXPECT_EQ(halftone::NearestColour(brw)(0, 255, 255), 1);
}

// The device flag must alter only the bytes written, never the choice. The first call gives the
// indices 4, 2, 5 and 0 among the measured colours; the second, on the same row, must write the
// nominal colours at those indices.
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

// The lookup objects prepare their answers per palette, while the scans compare against the whole
// list each time. Both must give the same index, not just an equally near colour, so the order in
// which ties are settled is tested as well.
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
    // Forty colours packed into a block of 4 × 4 × 3 neighbouring values, from (100, 100, 100) up
    // to (103, 103, 102) at most, so that many of them compete for the same inputs.
    for (int i = 0; i < 40; ++i)
        close.colours.push_back({static_cast<std::uint8_t>(100 + i % 4),
                                 static_cast<std::uint8_t>(100 + i / 4 % 4),
                                 static_cast<std::uint8_t>(100 + i / 16)});
    // Index 40 repeats index 3, an exact tie wherever that colour is nearest.
    close.colours.push_back(close.colours[3]);
    palettes.insert(palettes.end(), {one, many, close});
    for (const Palette& palette : palettes) {
        const halftone::NearestColour nearest(palette);
        // Blue takes every value, green every fifth and red every value, or every third for the
        // palettes of more than 200 colours, where each full scan is longest. That is 256 × 52 ×
        // 256 inputs for a small palette and 86 × 52 × 256 for a large one.
        for (int r = 0; r<256; r += palette.colours.size()> 200 ? 3 : 1)
            for (int g = 0; g < 256; g += 5)
                for (int b = 0; b < 256; b += 1)
                    ASSERT_EQ(nearest(b, g, r), halftone::NearestByScan(palette, b, g, r))
                        << palette.name << " " << r << " " << g << " " << b;
        // In linear light, on odd steps that land everywhere within the cells, and at the ends.
        const halftone::LinearNearestColour linear(palette);
        // Each step is cut to 65535 so that the top value is met, and from there the next value is
        // 65536, which ends the loop; without that case it would stay at 65535 for ever. Red runs
        // 0, 8191, and so on to 65528, then 65535: ten values.
        for (int r = 0; r <= 65535; r = r == 65535 ? 65536 : std::min(r + 8191, 65535))
            for (int g = 0; g <= 65535; g = g == 65535 ? 65536 : std::min(g + 2053, 65535))
                for (int b = 0; b <= 65535; b = b == 65535 ? 65536 : std::min(b + 131, 65535))
                    ASSERT_EQ(linear(b, g, r), halftone::NearestLinearByScan(palette, b, g, r))
                        << palette.name << " linear " << r << " " << g << " " << b;
    }
}

// With a spread of 256 the offset is 128 minus the threshold, the same for the three channels. No
// offset leaves (200, 100, 100), nearest red; +100 gives (255, 200, 200), nearest white; −100
// gives (100, 0, 0), nearest black. One flat colour thus yields all three.
TEST(OrderedPaletteTest, WorkedExampleWithBwr) {
    const Palette bwr = Named("bwr");
    std::vector<std::uint8_t> work = Picture(std::vector<Rgb>(12, Rgb{200, 100, 100}));
    halftone::OrderedPalette16x16(work.data(), 4, 3, {&bwr});
    // W R W R / R W K W / W R W R
    EXPECT_EQ(Indices(work, bwr.colours), (std::vector<int>{1, 2, 1, 2, 2, 1, 0, 1, 1, 2, 1, 2}));
}

// One gray per row. With a spread of 92, thresholds from 1 to 255 move a gray by −46 to +45, so
// each row mixes only colours close to its gray, unlike bwr with its full spread.
TEST(OrderedPaletteTest, WorkedExampleWithGameboy) {
    const Palette gameboy = Named("gameboy");
    std::vector<Rgb> pixels;
    for (const std::uint8_t gray : {60, 110, 170})
        pixels.insert(pixels.end(), 4, Rgb{gray, gray, gray});
    std::vector<std::uint8_t> work = Picture(pixels);
    halftone::BlueNoisePalette(work.data(), 4, 3, {&gameboy});
    EXPECT_EQ(Indices(work, gameboy.colours),
              (std::vector<int>{1, 1, 0, 0, 1, 1, 1, 1, 3, 2, 3, 3}));
}

TEST(OrderedPaletteTest, BlackAndWhiteIsTheMonoMatrixOnGrays) {
    const Palette bw = Named("bw");
    // Past one tile of each, so that a tile read the wrong way round shows.
    const std::int32_t w = 77, h = 70;
    // The pixel number times 7, modulo 256. As 7 is odd, 256 pixels in a row meet each gray once,
    // and the pattern does not line up with the 77-pixel rows or the tiles.
    std::vector<std::uint8_t> gray(3 * w * h);
    for (std::size_t i = 0; i < gray.size(); i += 3)
        gray[i] = gray[i + 1] = gray[i + 2] = (i * 7 / 3) % 256;
    const struct {
        void (*palette)(std::uint8_t*, std::int32_t, std::int32_t, const halftone::PaletteOutput&);
        void (*mono)(std::uint8_t*, std::int32_t, std::int32_t);
    } cases[] = {{halftone::OrderedPalette16x16, halftone::OrderedMono16x16},
                 {halftone::BlueNoisePalette, halftone::BlueNoiseMono}};
    // The offset is 128 − t at a spread of 256, so a gray g becomes g + 128 − t. White is nearer
    // from 128 up, which is the case exactly when g is at least t; there is no tie, as 127 and 128
    // fall on either side.
    for (const auto& c : cases) {
        std::vector<std::uint8_t> a = gray, b = gray;
        c.palette(a.data(), w, h, {&bw});
        c.mono(b.data(), w, h);
        EXPECT_EQ(a, b);
    }
    // On colour the three bytes are weighed, not their mean: (127, 128, 128) at (9, 8).
    std::vector<std::uint8_t> one(3 * 16 * 16);
    for (std::size_t i = 0; i < one.size(); i += 3) {
        one[i] = 128;
        one[i + 1] = 128;
        one[i + 2] = 127;
    }
    // Pins the table entry the next check rests on; the first index is the column and the second
    // the row. At threshold 128 the offset is 0. The mean of the three bytes truncates to 127,
    // below the threshold, yet two channels of 128 against one of 127 lie nearer white.
    ASSERT_EQ(halftone::kThreshold16x16[9][8], 128);
    halftone::OrderedPalette16x16(one.data(), 16, 16, {&bw});
    EXPECT_EQ(one[3 * (8 * 16 + 9)], 255);
}

// Takes each error a byte difference can give with each of the eight combinations of present
// neighbours, including none at all, where the shares and their sum must be 0.
TEST(FloydSteinbergPaletteTest, SharesConserveAndFollowTheirRule) {
    for (std::int32_t e = -255; e <= 255; ++e)
        for (int edge = 0; edge < 8; ++edge) {
            const bool right = edge & 1, left = edge & 2, below = edge & 4;
            const halftone::FloydSteinbergShares s =
                halftone::FloydSteinbergConserving(e, right, left, below);
            // The order of the shares: right, below left, below, below right. The weights that
            // follow are in the same order, in sixteenths.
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
            // The sum must be e × k / 16 rounded, halves away from zero, where k adds up the
            // weights present. With all four, k is 16 and the sum is e itself, so nothing is lost.
            // With only the two lower left ones, k is 8: an error of 1 gives (16 + 16) / 32 = 1,
            // and −1 gives −1.
            const std::int32_t m = std::abs(e * k);
            const std::int32_t p = (2 * m + 16) / 32 * (e < 0 ? -1 : 1);
            EXPECT_EQ(sum, p) << e << " " << edge;
        }
}

// round(a × strength / 100), halves away from zero.
std::int32_t AtStrength(std::int32_t a, std::int32_t strength) {
    // Worked on the magnitude so that both signs round alike: −5 at strength 50 has m = 250, and
    // (500 + 100) / 200 = 3 gives −3. Strength 100 returns the error unchanged and strength 0
    // gives 0.
    const std::int32_t m = std::abs(a * strength);
    return (a < 0 ? -1 : 1) * ((2 * m + 100) / 200);
}

// A plain loop from the rules: whole planes, every target tested at every pixel, the shares of
// the plain rule, the full scan; the errors shared out, if asked, channel by channel.
std::vector<std::uint8_t> ReferenceDiffusion(std::vector<std::uint8_t> work, std::int32_t w,
                                             std::int32_t h, const Palette& palette, bool device,
                                             const halftone::FilterTaps& filter,
                                             const halftone::MethodOptions& options,
                                             std::vector<std::int32_t>* errors = nullptr) {
    // In linear light the picture's bytes, the box and the palette colours pass through the same
    // table to a 16-bit scale. The sums and the nearest search must stay on one scale, so a new
    // use of a byte here has to go through this too.
    const auto scale = [&](std::int32_t byte) {
        return options.linear ? std::int32_t{halftone::kSrgbToLinear16[byte]} : byte;
    };
    const halftone::PaletteBox box = halftone::BoxOf(palette);
    // Three errors per pixel, in the picture's byte order, starting at zero. An entry is complete
    // when the scan reaches its pixel, because taps point only to pixels not yet visited.
    std::vector<std::int32_t> plane(static_cast<std::size_t>(3 * w * h));
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * w + x);
            // The received error is added first and the sum then held to the palette's box. The
            // new error is measured from this held value, so whatever the clamp cuts off is
            // dropped; otherwise a colour the palette cannot reach would build up an ever larger
            // error.
            std::int32_t v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = std::clamp(scale(work[3 * i + c]) + plane[3 * i + c], scale(box.lo[c]),
                                  scale(box.hi[c]));
            const std::int32_t k = options.linear
                                       ? halftone::NearestLinearByScan(palette, v[0], v[1], v[2])
                                       : halftone::NearestByScan(palette, v[0], v[1], v[2]);
            const Rgb& out =
                (device ? palette.device : palette.colours)[static_cast<std::size_t>(k)];
            work[3 * i] = out.b;
            work[3 * i + 1] = out.g;
            work[3 * i + 2] = out.r;
            // The error is taken against the colour the choice was made from, even when the device
            // colour was written. Device output therefore has the same pattern as measured output.
            const Rgb& p = palette.colours[static_cast<std::size_t>(k)];
            // One flag per tap. Columns are tested on both sides but rows only at the bottom,
            // since the filters never reach upwards.
            std::vector<bool> present;
            for (const halftone::Tap& t : filter.taps)
                present.push_back(x + t.dx >= 0 && x + t.dx < w && y + t.dy < h);
            for (int c = 0; c < 3; ++c) {
                // Strength is applied to the whole error before it is shared out, not to each
                // share, so the error is rounded for strength once. The recorded errors are these
                // scaled ones, three per pixel with channel 0 first.
                const std::int32_t e =
                    AtStrength(v[c] - scale(halftone::Channel(p, c)), options.strength);
                if (errors) errors->push_back(e);
                // The sharing rule is told which taps are present, so that it can round their
                // total as one. Absent taps keep their place in the result and are skipped, as
                // their plane index would lie outside the row or the plane.
                const std::vector<std::int32_t> shares =
                    reference::ConservingShares(filter, present, e);
                for (std::size_t t = 0; t < shares.size(); ++t)
                    if (present[t])
                        plane[3 * static_cast<std::size_t>((y + filter.taps[t].dy) * w + x +
                                                           filter.taps[t].dx) +
                              c] += shares[t];
            }
        }
    return work;
}

// The threshold methods' plain loop: each pixel offset by its threshold's, its nearest colour.
std::vector<std::uint8_t> ReferenceThreshold(std::vector<std::uint8_t> work, std::int32_t w,
                                             std::int32_t h, const Palette& palette, bool device,
                                             int code, bool linear) {
    // The spread belongs to the palette's own colours, in device output and in linear light as
    // well.
    const std::int32_t r = halftone::SpreadOf(palette);
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            std::uint8_t* p = work.data() + 3 * (y * w + x);
            const std::int32_t rank = halftone::kBlueNoise64x64[64 * (y % 64) + x % 64];
            // The 16 × 16 table is indexed column first, the blue-noise mask row by row. The
            // mask's ranks are brought to thresholds: rank 0 gives 1 and rank 4095 gives 255. For
            // the remaining code, which has no pattern, 128 makes the offset 0 and leaves the
            // plain nearest colour.
            const std::int32_t t = code == 1016   ? halftone::kThreshold16x16[x % 16][y % 16]
                                   : code == 1064 ? ((510 * rank + 255) >> 13) + 1
                                                  : 128;
            // The shift rounds down for both signs: at a spread of 86, t = 127 gives 86 >> 8 = 0
            // but t = 129 gives −86 >> 8 = −1. A division by 256 would give 0 for both.
            const std::int32_t o = ((128 - t) * r) >> 8;
            std::int32_t v[3];
            for (int c = 0; c < 3; ++c) {
                // The offset is added on the byte scale even in linear light, and the clamp must
                // come before the conversion, since the result indexes a table of 256 entries.
                v[c] = std::clamp(p[c] + o, 0, 255);
                if (linear) v[c] = halftone::kSrgbToLinear16[v[c]];
            }
            const std::int32_t k = linear ? halftone::NearestLinearByScan(palette, v[0], v[1], v[2])
                                          : halftone::NearestByScan(palette, v[0], v[1], v[2]);
            const Rgb& c = (device ? palette.device : palette.colours)[static_cast<std::size_t>(k)];
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
        }
    return work;
}

// A ramp of 0 to 192 that repeats every 97 pixels, plus 0 to 59 at random; the highest value is
// 251, so the cast never wraps. The generator's sequence is fixed by the C++ standard, so a seed
// gives the same picture on each platform.
std::vector<std::uint8_t> Noise(std::int32_t w, std::int32_t h, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> work(3 * static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::size_t i = 0; i < work.size(); ++i)
        work[i] = static_cast<std::uint8_t>((i / 3 % 97) * 2 + random() % 60);
    return work;
}

// The palette diffusion methods of the table.
std::vector<const pipeline::MethodInfo*> PaletteDiffusions() {
    std::vector<const pipeline::MethodInfo*> methods;
    for (const pipeline::MethodInfo& m : pipeline::Methods())
        if (m.NeedsPalette() && m.Diffuses()) methods.push_back(&m);
    return methods;
}

// A method's bytes through ApplyMethod.
std::vector<std::uint8_t> Applied(const pipeline::MethodInfo& m, std::vector<std::uint8_t> work,
                                  std::int32_t w, std::int32_t h, const Palette* palette,
                                  const halftone::MethodOptions& options = {}) {
    // The picture is taken by value, so a caller can use one input for many runs. A failure is
    // recorded without stopping, because an ASSERT cannot be used in a function that returns a
    // value. The black-and-white methods are run with a null palette.
    EXPECT_EQ(pipeline::ApplyMethod(m, 0, {palette}, work.data(), w, h, halftone::SystemPlanes(),
                                    options),
              pipeline::Applied::kRan)
        << m.function;
    return work;
}

// The worked examples of the palette diffusions, by the method and by the plain loop, and the
// errors of the plain loop where the example gives them.
TEST(PaletteDiffusionTest, WorkedExamples) {
    const struct {
        const char* method;
        const char* palette;
        std::int32_t w, h;
        Rgb colour;
        bool linear;
        std::vector<int> indices;
        std::vector<std::int32_t> errors;  // of channel 0, when given
    } cases[] = {
        // R W R R / R K W R / W R W K
        {"palette-sierra-lite",
         "bwr",
         4,
         3,
         {200, 100, 100},
         false,
         {2, 1, 2, 2, 2, 0, 1, 2, 1, 2, 1, 0},
         {}},
        // The clamp keeps a blue row black where 383 would have been nearer white.
        {"palette-sierra-lite",
         "bwr",
         4,
         1,
         {0, 0, 255},
         false,
         {0, 0, 0, 0},
         {255, 255, 255, 255}},
        {"palette-fs", "bwr", 4, 1, {0, 0, 255}, false, {0, 0, 0, 0}, {}},
        // B W W B, errors 32567, −28897, −32509, 24891.
        {"palette-atkinson",
         "bw",
         4,
         1,
         {187, 187, 187},
         true,
         {0, 1, 1, 0},
         {32567, -28897, -32509, 24891}},
    };
    // The method and the plain loop are each held to the written indices, not merely to each
    // other, so a misreading of the rules shared by both would still show.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        const pipeline::MethodInfo& m = *pipeline::FindMethod(c.method);
        const Palette palette = Named(c.palette);
        const std::vector<std::uint8_t> input =
            Picture(std::vector<Rgb>(static_cast<std::size_t>(c.w * c.h), c.colour));
        halftone::MethodOptions options;
        options.linear = c.linear;
        EXPECT_EQ(Indices(Applied(m, input, c.w, c.h, &palette, options), palette.colours),
                  c.indices);
        std::vector<std::int32_t> errors;
        const std::vector<std::uint8_t> plain =
            ReferenceDiffusion(input, c.w, c.h, palette, false, m.filter, options, &errors);
        EXPECT_EQ(Indices(plain, palette.colours), c.indices);
        if (c.errors.empty()) continue;
        // Traces the last case: 187 is 32567 in linear light and black keeps that as its error. An
        // eighth, 4071, goes on, so the second pixel is 36638, and white leaves 36638 − 65535 =
        // −28897. The third gets 4071 from the first and −3612 from the second: 33026, with an
        // error of −32509.
        std::vector<std::int32_t> blue;
        for (std::size_t i = 0; i < errors.size(); i += 3) blue.push_back(errors[i]);
        EXPECT_EQ(blue, c.errors);
    }
}

// Pure blue to gameboy is clamped to (15, 56, 48): the darkest green everywhere, every filter.
TEST(PaletteDiffusionTest, ClampKeepsPureBlueTheDarkestGreen) {
    const Palette gameboy = Named("gameboy");
    // Enough columns and rows for blue errors to arrive from every side a filter has. Each pixel
    // is cut back to the box before its colour is chosen, so what has piled up must not change a
    // single index.
    const std::vector<std::uint8_t> blue = Picture(std::vector<Rgb>(64 * 19, Rgb{0, 0, 255}));
    for (const pipeline::MethodInfo* m : PaletteDiffusions())
        for (const bool linear : {false, true}) {
            halftone::MethodOptions options;
            options.linear = linear;
            EXPECT_EQ(Indices(Applied(*m, blue, 64, 19, &gameboy, options), gameboy.colours),
                      std::vector<int>(64 * 19, 0))
                << m->function << (linear ? " linear" : "");
        }
}

// With bw on a gray picture the nearest colour is the mono threshold and the box is 0..255: each
// palette diffusion whose filter a black-and-white error-conserving method has gives its bytes,
// on both scales, in both scans and at any strength.
TEST(PaletteDiffusionTest, BlackAndWhiteOnGraysIsTheMonoMethodOfItsFilter) {
    const Palette bw = Named("bw");
    // The taps must agree in number and order as well as in value.
    const auto sameTaps = [](const halftone::FilterTaps& a, const halftone::FilterTaps& b) {
        return a.denominator == b.denominator &&
               std::equal(a.taps.begin(), a.taps.end(), b.taps.begin(), b.taps.end(),
                          [](const halftone::Tap& s, const halftone::Tap& t) {
                              return s.dx == t.dx && s.dy == t.dy && s.weight == t.weight;
                          });
    };
    const std::int32_t w = 61, h = 37;
    std::vector<std::uint8_t> gray = Noise(w, h, 5);
    // Equal channels carry equal errors, so the three stay gray throughout and can be compared
    // with a method that works on a single gray value.
    for (std::size_t i = 0; i < gray.size(); i += 3) gray[i + 1] = gray[i + 2] = gray[i];
    int matched = 0;
    for (const pipeline::MethodInfo* m : PaletteDiffusions())
        for (const pipeline::MethodInfo& mono : pipeline::Methods()) {
            if (mono.NeedsPalette() || mono.output != pipeline::OutputKind::kBlackAndWhite ||
                mono.shares != pipeline::ShareRule::kConserving ||
                !sameTaps(m->filter, mono.filter))
                continue;
            ++matched;
            for (const bool linear : {false, true})
                for (const bool serpentine : {false, true})
                    for (const std::int32_t strength : {100, 61, 0}) {
                        // Strength 100 passes errors on whole, 61 makes the scaling round, and 0
                        // passes nothing on, which leaves a plain threshold at each pixel.
                        halftone::MethodOptions options;
                        options.linear = linear;
                        options.serpentine = serpentine;
                        options.strength = strength;
                        EXPECT_EQ(Applied(*m, gray, w, h, &bw, options),
                                  Applied(mono, gray, w, h, nullptr, options))
                            << m->function << " " << linear << " " << serpentine << " " << strength;
                    }
        }
    // Keeps the test from passing without comparing anything should the filters or flags stop
    // matching. A new pair of methods with a common filter changes this count.
    EXPECT_EQ(matched, 5);
}

// Every palette method through the render rows, whole, in bands and streamed in pieces unlike its
// bands, on one thread and on all, with the plain loop's bytes: the named palettes, one, two and
// 256 colours and a repeated one, at awkward sizes, with each option the method takes.
TEST(PaletteMethodsTest, RendersAgreeWithThePlainLoops) {
    // A few palettes go every way: every set of options, run and thread count at the first size,
    // and at the edge sizes with no options and with the most, whole on one thread and streamed
    // on all. The others, at the first size, with no options and with the most, whole on one
    // thread and in bands on all; the 256 colours, whose lookups take long to build, with the
    // most options, whole.
    enum Reach { kEveryWay, kFirstSize, kOnce };
    // The device flag may be set only with a palette that has device colours, because the plain
    // loops index that list with the chosen colour's number.
    struct Case {
        Palette palette;
        bool device;
        Reach reach;
    };
    std::vector<Case> cases = {
        {Named("bw"), false, kEveryWay},
        {Named("acep7-measured"), true, kEveryWay},
        {{"two", {{250, 240, 10}, {3, 40, 90}}, {}}, false, kEveryWay},
        {Named("acep7-measured"), false, kFirstSize},
        {{"one", {{90, 20, 200}}, {}}, false, kFirstSize},
        {{"dup", {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}}, {}}, false, kFirstSize}};
    for (const char* name : {"bwr", "acep7", "gameboy", "pico8"})
        cases.push_back({Named(name), false, kFirstSize});
    Palette many{"256", {}, {}};
    std::mt19937 random(3);
    for (int i = 0; i < 256; ++i)
        many.colours.push_back({static_cast<std::uint8_t>(random()),
                                static_cast<std::uint8_t>(random()),
                                static_cast<std::uint8_t>(random())});
    cases.push_back({many, false, kOnce});
    // The order matters: the search for the last set a method takes relies on the fullest one
    // being last. Set 0 is the defaults, and set 3 joins linear light with a strength that makes
    // the errors round.
    std::vector<halftone::MethodOptions> optionSets(4);
    optionSets[1].linear = true;
    optionSets[2].strength = 0;
    optionSets[3].linear = true;
    optionSets[3].strength = 37;
    parallel::ThreadPool pool(parallel::MachineThreads());
    const struct {
        std::int32_t w, h;
    } sizes[] = {{71, 53}, {1, 1}, {1, 50}, {67, 1}, {3, 7}};  // the first: two spans, two bands
    for (const pipeline::MethodInfo& method : pipeline::Methods()) {
        if (!method.NeedsPalette()) continue;
        // A set counts as taken when the method would drop nothing from it. A method that takes
        // linear light but not strength ends at set 1, one that takes both at set 3.
        std::size_t most = 0;  // the last set of options the method takes
        for (std::size_t o = 0; o < optionSets.size(); ++o)
            if (pipeline::OptionsTaken(method, optionSets[o]) == optionSets[o]) most = o;
        // Whole, in bands of the rows they are run in, and streamed in pieces of other sizes (a
        // threshold method's bands begin where its tiles do), on one thread and on all.
        const std::int32_t streamBand = method.Diffuses() ? 5 : method.tileRows;
        const std::int32_t streamPiece = method.Diffuses() ? 3 : method.tileRows;
        // The shorter selections below pick runs by position, so the first three must keep their
        // places: whole on one thread, in bands on the pool, and streamed on the pool. A piece of
        // 0 stands for the full height.
        const struct {
            std::int32_t band, piece;
            bool pool;
        } runs[] = {{pipeline::RenderRows::kWholePicture, 0, false},
                    {method.tileRows, method.tileRows, true},
                    {streamBand, streamPiece, true},
                    {pipeline::RenderRows::kWholePicture, 0, true},
                    {method.tileRows, method.tileRows, false},
                    {streamBand, streamPiece, false}};
        for (const Case& c : cases)
            for (const auto& size : sizes) {
                // Told by width alone, which works because no other size is 71 wide; a size added
                // to the list must keep to that.
                const bool first = size.w == sizes[0].w;
                if (!first && c.reach != kEveryWay) continue;
                for (std::size_t o = 0; o < optionSets.size(); ++o) {
                    const halftone::MethodOptions& options = optionSets[o];
                    // A set the method would only partly use is passed over.
                    if (pipeline::OptionsTaken(method, options) != options) continue;
                    const bool everyWay = c.reach == kEveryWay && first;
                    // Outside the full treatment only the defaults and the fullest set remain, and
                    // for the 256 colours the fullest alone. For a diffusion method with both
                    // options that means sets 0 and 3, or just 3.
                    if (!everyWay && o != most && (o != 0 || c.reach == kOnce)) continue;
                    const std::vector<std::uint8_t> input = Noise(size.w, size.h, 11);
                    // Worked out once per set of options and compared with each run below, since
                    // neither bands nor pieces nor threads may change a byte.
                    const std::vector<std::uint8_t> expected =
                        method.Diffuses()
                            ? ReferenceDiffusion(input, size.w, size.h, c.palette, c.device,
                                                 method.filter, options)
                            : ReferenceThreshold(input, size.w, size.h, c.palette, c.device,
                                                 method.code, options.linear);
                    pipeline::RenderSpec renderSpec{&method, 0, false, options};
                    renderSpec.palette = std::make_shared<Palette>(c.palette);
                    renderSpec.device = c.device;
                    for (std::size_t r = 0; r < std::size(runs); ++r) {
                        // Besides the whole run, the first size adds run 1, in bands, and the edge
                        // sizes add run 2, streamed.
                        if (!everyWay && r != 0 && r != (first ? 1u : 2u)) continue;
                        if (c.reach == kOnce && r != 0) continue;
                        // Declared before the renderer so that the choice of pool holds while it
                        // is built, started and fed its rows, and ends with this run.
                        const halftone::ThreadPoolScope scope(runs[r].pool ? &pool : nullptr);
                        std::vector<std::uint8_t> work = input;
                        pipeline::RenderRows rows(renderSpec, size.w, size.h, runs[r].band);
                        ASSERT_EQ(rows.Start(), pipeline::Applied::kRan);
                        const std::int32_t step = runs[r].piece == 0 ? size.h : runs[r].piece;
                        // The pieces go in from top to bottom without gaps, as the errors of one
                        // piece are carried into the next, and the last one is cut to the rows
                        // left. Start must have succeeded first.
                        for (std::int32_t y = 0; y < size.h; y += step)
                            ASSERT_EQ(
                                rows.Rows(work.data() + 3 * y * size.w, std::min(step, size.h - y)),
                                pipeline::Applied::kRan);
                        ASSERT_EQ(work, expected)
                            << method.function << " " << c.palette.name
                            << (c.device ? " device " : " ") << size.w << "x" << size.h << " band "
                            << runs[r].band << " piece " << runs[r].piece
                            << (runs[r].pool ? " pool" : "") << " linear " << options.linear
                            << " strength " << options.strength;
                    }
                }
            }
    }
}

TEST(PaletteMethodsTest, WithoutAPaletteNothingRuns) {
    for (const pipeline::MethodInfo& method : pipeline::Methods()) {
        if (!method.NeedsPalette()) continue;
        std::vector<std::uint8_t> work = Noise(5, 5, 1);
        // A copy to compare with, as a refusal must also leave the picture's bytes alone.
        const std::vector<std::uint8_t> before = work;
        EXPECT_EQ(pipeline::ApplyMethod(method, 0, work.data(), 5, 5),
                  pipeline::Applied::kNoMethod);
        // The same refusal by the other route: the spec's palette stays unset, and Start reports
        // it before any row is handed over.
        pipeline::RenderRows rows(pipeline::RenderSpec{&method, 0, false}, 5, 5, 48);
        EXPECT_EQ(rows.Start(), pipeline::Applied::kNoMethod);
        EXPECT_EQ(work, before);
    }
}

}  // namespace
