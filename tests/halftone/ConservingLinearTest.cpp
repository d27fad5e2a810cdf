// The error-conserving methods in linear light: the worked examples, and every method of the table
// that takes the option against a plain loop on the linear scale (the shares of
// reference::ConservingShares), at awkward sizes, whole, in bands and on any number of threads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "halftone/LinearLight.h"
#include "halftone/Threads.h"
#include "parallel/ThreadCount.h"
#include "parallel/ThreadPool.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/RenderRows.h"
#include "tests/halftone/reference/ReferenceConserving.h"
#include "tests/support/IdentityContents.h"
#include "tests/support/RenderedRows.h"
#include "tests/support/TestPictures.h"

namespace {

using halftone::kSrgbToLinear16;
using testing_support::Bgr;
using testing_support::WorkImage;

// Divides to the nearest integer with halves going away from zero. Working on the magnitude keeps
// the result symmetric in sign: Round(150, 100) is (300 + 100) / 200 = 2 and Round(-150, 100) is
// -2. The divisor must be positive.
std::int32_t Round(std::int64_t a, std::int64_t d) {
    const std::int64_t magnitude = (2 * (a < 0 ? -a : a) + d) / (2 * d);
    return static_cast<std::int32_t>(a < 0 ? -magnitude : magnitude);
}

// The whole frame as it reads, on the linear scale: base, clamp, nearest output, strength, shares;
// with serpentine, the odd rows right to left and every tap's dx mirrored.
WorkImage PlainLinear(const pipeline::MethodInfo& m, WorkImage image, std::int32_t levels,
                      std::int32_t strength, bool luma, bool serpentine = false) {
    const halftone::FilterTaps& filter = m.filter;
    const int w = image.width, h = image.height;
    const bool mono = !m.TakesLevelCount();
    const int planes = mono ? 1 : 3;
    // Black-and-white methods come with levels 0, so the guard also avoids a division by zero. The
    // integer division can leave the top rung short of 255: 7 levels give a step of 36 and a top
    // of 252.
    const std::int32_t step = mono ? 0 : 256 / levels;
    // The cap matters where the last rung reaches 256: 2 levels give 0, 128, 255.
    const auto byteOf = [&](std::int32_t k) { return std::min(k * step, 255); };
    // Error received so far by each pixel, one slot per plane and interleaved like the channels. A
    // pixel's slot is complete when the scan reaches it, because the taps lead only to pixels
    // visited later.
    std::vector<std::int64_t> entry(static_cast<std::size_t>(w) * h * planes, 0);
    for (int y = 0; y < h; ++y)
        for (int n = 0; n < w; ++n) {
            const int dir = serpentine && y % 2 == 1 ? -1 : 1;
            // n counts pixels in visiting order and x is the column. In a mirrored row of width 5,
            // n = 0 is column 4.
            const int x = dir > 0 ? n : w - 1 - n;
            // The picture is overwritten in place, so a pixel's bytes must be read into base
            // before its output is stored.
            std::uint8_t* px = image.data() + 3 * (static_cast<std::size_t>(y) * w + x);
            for (int c = 0; c < planes; ++c) {
                std::int64_t base = 0;
                if (mono) {
                    if (luma) {
                        // The weights add up to 65536, so white comes out at exactly 65535. Adding
                        // 32768 before the shift rounds to nearest.
                        base = (std::int64_t{13933} * kSrgbToLinear16[px[2]] +
                                std::int64_t{46871} * kSrgbToLinear16[px[1]] +
                                std::int64_t{4732} * kSrgbToLinear16[px[0]] + 32768) >>
                               16;
                    } else {
                        // The mean is taken on the bytes, rounded down, and only then turned into
                        // light. Pure red gives 85 first, not a third of full light.
                        base = kSrgbToLinear16[(px[0] + px[1] + px[2]) / 3];
                    }
                } else {
                    base = kSrgbToLinear16[px[c]];
                }
                const std::size_t i = (static_cast<std::size_t>(y) * w + x) * planes + c;
                // The ceiling is the light of the highest output there is. With 7 levels, white is
                // clamped to the light of 252, lands on that rung and leaves no error.
                const std::int64_t top = mono ? 65535 : kSrgbToLinear16[byteOf(levels)];
                // The error further down is measured from this clamped value, so whatever the
                // clamp cuts off is dropped and not passed on.
                const std::int64_t v = std::clamp<std::int64_t>(base + entry[i], 0, top);
                std::int64_t value = 0;
                int byte = 0;
                if (mono) {
                    value = v >= 32768 ? 65535 : 0;
                    byte = v >= 32768 ? 255 : 0;
                } else {
                    // Nearness is judged in light, which can differ from nearness in bytes. With 2
                    // levels, byte 200 is about 37850 in light, closer to 128 (about 14150) than
                    // to 255 (65535), although 255 is the nearer byte.
                    std::int32_t best = 0;  // strictly nearer only: the lower of two stays
                    for (std::int32_t k = 1; k <= levels; ++k)
                        if (std::llabs(kSrgbToLinear16[byteOf(k)] - v) <
                            std::llabs(kSrgbToLinear16[byteOf(best)] - v))
                            best = k;
                    value = kSrgbToLinear16[byteOf(best)];
                    byte = byteOf(best);
                }
                if (mono)
                    px[0] = px[1] = px[2] = static_cast<std::uint8_t>(byte);
                else
                    px[c] = static_cast<std::uint8_t>(byte);
                // Strength is a percentage applied to the whole error before it is split. Gray 187
                // turned black leaves 32567, and at strength 50 that becomes 16283.5, rounded to
                // 16284.
                const std::int32_t error = Round((v - value) * strength, 100);
                std::vector<bool> present;
                // Presence is tested at the mirrored position. In a right-to-left row the tap with
                // dx = 1 is missing at column 0, not at the last column.
                for (const halftone::Tap& t : filter.taps)
                    present.push_back(x + dir * t.dx >= 0 && x + dir * t.dx < w && y + t.dy < h);
                // The shares depend on which taps are present, and the part belonging to missing
                // taps leaves the picture. They come back in tap order, so the same index serves
                // shares, present and filter.taps.
                const std::vector<std::int32_t> shares =
                    reference::ConservingShares(filter, present, error);
                for (std::size_t t = 0; t < shares.size(); ++t)
                    if (present[t])
                        entry[(static_cast<std::size_t>(y + filter.taps[t].dy) * w + x +
                               dir * filter.taps[t].dx) *
                                  planes +
                              c] += shares[t];
            }
        }
    return image;
}

// The tuned side of each comparison. It works on its own copy, so one input can serve several
// renders.
WorkImage Rendered(const pipeline::RenderSpec& renderSpec, WorkImage image,
                   std::int32_t bandRows = pipeline::RenderRows::kWholePicture) {
    return testing_support::RenderedRows(renderSpec, std::move(image), bandRows);
}

// Linear light is on in every spec built here. The default of 0 levels suits the black-and-white
// methods, while the N-level ones pass their count.
pipeline::RenderSpec Linear(const char* function, std::int32_t levels = 0, bool luma = false,
                            std::int32_t strength = 100) {
    pipeline::RenderSpec renderSpec{pipeline::FindMethod(function), levels, false};
    renderSpec.options.linear = true;
    renderSpec.options.luma = luma;
    renderSpec.options.strength = strength;
    return renderSpec;
}

TEST(LinearLightTest, TheTableIsTheSrgbCurve) {
    for (int v = 0; v < 256; ++v) {
        const double c = v / 255.0;
        const double light = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        EXPECT_EQ(kSrgbToLinear16[v], static_cast<int>(std::floor(65535 * light + 0.5))) << v;
    }
    // These two grays lie on either side of the black-and-white threshold of 32768.
    EXPECT_EQ(kSrgbToLinear16[187], 32567);
    EXPECT_EQ(kSrgbToLinear16[188], 32957);
    // The arguments run blue, green, red. Green gives 46870 and not its weight 46871, because full
    // light is 65535 and not 65536: 46871 × 65535 / 65536 is about 46870.28, which rounds down.
    EXPECT_EQ(halftone::LinearLuma(0, 0, 255), 13933);
    EXPECT_EQ(halftone::LinearLuma(0, 255, 0), 46870);
    EXPECT_EQ(halftone::LinearLuma(255, 0, 0), 4732);
    EXPECT_EQ(halftone::LinearLuma(0, 255, 255), 60803);
    EXPECT_EQ(halftone::LinearLuma(255, 255, 255), 65535);
}

// The first row traced: 32567 is black and sends about 4071 to each of the next two pixels. The
// second, at about 36638, turns white and sends back about -3612. The third is about 33026, still
// white, and the fourth falls to about 24891, black.
TEST(LinearLightTest, WorkedExamples) {
    // Atkinson on a row of gray 187, just below half the light: B W W B (W W W W on bytes).
    EXPECT_EQ(
        testing_support::Grays(Rendered(Linear("AtkinsonMono"), testing_support::Gray(4, 1, 187))),
        (std::vector<int>{0, 255, 255, 0}));
    // A single pixel of 187 is black, of 188 white.
    EXPECT_EQ(testing_support::Grays(
                  Rendered(Linear("JarvisJudiceNinkeMono"), testing_support::Gray(1, 1, 187))),
              (std::vector<int>{0}));
    EXPECT_EQ(testing_support::Grays(
                  Rendered(Linear("JarvisJudiceNinkeMono"), testing_support::Gray(1, 1, 188))),
              (std::vector<int>{255}));
    // Two-row Sierra, N = 3, on a row of (230, 128, 60).
    const WorkImage row = testing_support::Uniform(4, 1, Bgr{60, 128, 230});
    // Blue shows the rungs at work: 60 is about 2961 in light, just under the midpoint 2977
    // between rungs 0 and 85, so it gives 0. A quarter of that error lifts the next pixel to about
    // 3701, which gives 85.
    const WorkImage sierra = Rendered(Linear("TwoRowSierraRgbN", 3), row);
    EXPECT_EQ(sierra.bytes,
              (std::vector<std::uint8_t>{0, 85, 255, 85, 170, 255, 0, 85, 170, 85, 85, 255}));
    // Burkes on red, green, blue, yellow: B B B B by the linear mean, B W B W by linear luma.
    const WorkImage colours = testing_support::Generate(4, 1, [](int x, int) {
        const Bgr c[] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 255, 255}};
        return c[x];
    });
    // Yellow has the mean 170, about 26340 in light. The errors of green and blue bring it to
    // about 29400, still under 32768.
    EXPECT_EQ(testing_support::Grays(Rendered(Linear("BurkesMono"), colours)),
              (std::vector<int>{0, 0, 0, 0}));
    // By luma, green alone is 46870 and turns white. Its negative error holds blue down, and
    // yellow at 60803 stays well above the threshold.
    EXPECT_EQ(testing_support::Grays(Rendered(Linear("BurkesMono", 0, true), colours)),
              (std::vector<int>{0, 255, 0, 255}));
    // A white row stays white at N = 2: the nearest rung of 65535 is the top one, 255.
    EXPECT_EQ(Rendered(Linear("JarvisJudiceNinkeRgbN", 2), testing_support::Gray(2, 1, 255)).bytes,
              std::vector<std::uint8_t>(6, 255));
    // N = 255 and 256 leave any picture as it is: every byte is its own rung.
    const WorkImage awkward = testing_support::Awkward(23, 7);
    for (const std::int32_t n : {255, 256})
        EXPECT_EQ(Rendered(Linear("StuckiRgbN", n), awkward).bytes, awkward.bytes) << n;
}

// Built on the first call and kept until the program ends, so a pool outlives every scope that
// points to it.
const std::vector<std::unique_ptr<parallel::ThreadPool>>& Pools() {
    static const auto pools = [] {
        std::vector<std::unique_ptr<parallel::ThreadPool>> made;
        for (const int threads : {1, 2, 3, parallel::MachineThreads()})
            made.push_back(std::make_unique<parallel::ThreadPool>(threads));
        return made;
    }();
    return pools;
}

struct Size {
    int width, height;
};
// Some are smaller than the filters reach, so several taps are missing at once. Widths 65 and 257
// are one past 64 and 256.
constexpr Size kSizes[] = {{1, 1},   {1, 9},  {9, 1},   {2, 7},  {5, 3},
                           {17, 13}, {65, 3}, {257, 2}, {130, 9}};

// The error-conserving ones; the methods with their own rules, and the palette methods, are tested
// with their own loops.
bool ConservingInLight(const pipeline::MethodInfo& m) {
    // All three conditions are needed, since PlainLinear knows only the conserving share rule and
    // evenly stepped rungs, not a palette.
    return m.Takes(pipeline::MethodOption::kLinear) &&
           m.shares == pipeline::ShareRule::kConserving && !m.NeedsPalette();
}

TEST(LinearLightTest, EveryMethodThatTakesItGivesThePlainLoopsBytes) {
    // Counted so that the test fails, instead of passing without a comparison, if the filter
    // matches no method.
    int checked = 0;
    for (const pipeline::MethodInfo& m : pipeline::Methods()) {
        if (!ConservingInLight(m)) continue;
        ++checked;
        // Black-and-white methods get a single pass with level count 0.
        const std::vector<std::int32_t> levelCounts =
            m.TakesLevelCount() ? std::vector<std::int32_t>{1, 2, 3, 7, 16, 129, 256}
                                : std::vector<std::int32_t>{0};
        const std::vector<bool> lumas = m.Takes(pipeline::MethodOption::kLuma)
                                            ? std::vector<bool>{false, true}
                                            : std::vector<bool>{false};
        for (const std::int32_t levels : levelCounts)
            for (const bool luma : lumas)
                for (const std::int32_t strength : {100, 37})
                    for (const bool serpentine : {false, true})
                        for (const auto& content : testing_support::kIdentityContents)
                            for (const Size& size : kSizes) {
                                SCOPED_TRACE(std::string(m.function) + ", " + content.name + ", " +
                                             std::to_string(size.width) + " x " +
                                             std::to_string(size.height) + ", levels " +
                                             std::to_string(levels) + (luma ? ", luma" : "") +
                                             ", strength " + std::to_string(strength) +
                                             (serpentine ? ", serpentine" : ""));
                                const WorkImage input = content.make(size.width, size.height);
                                pipeline::RenderSpec renderSpec{&m, levels, false};
                                renderSpec.options.linear = true;
                                renderSpec.options.luma = luma;
                                renderSpec.options.strength = strength;
                                renderSpec.options.serpentine = serpentine;
                                // A mismatch ends the test at once, and the trace above names the
                                // failing combination.
                                ASSERT_EQ(Rendered(renderSpec, input).bytes,
                                          PlainLinear(m, input, levels, strength, luma, serpentine)
                                              .bytes);
                            }
    }
    EXPECT_GT(checked, 0);
}

// Taller than a band: whole and in bands of 1, 7 and 64 rows, on pools of 1, 2, 3 and all threads.
TEST(LinearLightTest, EveryMethodThatTakesItInBandsOnAnyNumberOfThreads) {
    // 150 rows do not divide evenly by 7 or 64, so the last band is a short one: 64, 64 and 22.
    const WorkImage tall = testing_support::Awkward(301, 150, 13);
    for (const pipeline::MethodInfo& m : pipeline::Methods()) {
        if (!ConservingInLight(m)) continue;
        pipeline::RenderSpec renderSpec{&m, m.TakesLevelCount() ? 6 : 0, false};
        renderSpec.options.linear = true;
        renderSpec.options.luma = m.Takes(pipeline::MethodOption::kLuma);
        renderSpec.options.strength = 71;
        // One expected picture serves all bands and pools, because neither may change a byte.
        const WorkImage expected =
            PlainLinear(m, tall, renderSpec.levelCount, 71, renderSpec.options.luma);
        for (const std::int32_t band : {0, 1, 7, 64})
            for (const auto& pool : Pools()) {
                // The scope has to be a named variable: a temporary would end before the render on
                // the next line.
                const halftone::ThreadPoolScope scope(pool.get());
                ASSERT_EQ(Rendered(renderSpec, tall, band).bytes, expected.bytes)
                    << m.function << ", band " << band << ", " << pool->Threads() << " threads";
            }
    }
}

}  // namespace
