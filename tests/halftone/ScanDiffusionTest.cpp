// The options that run on the scan of halftone/ScanDiffusion.h: the serpentine scan of every
// diffusion method of the table and linear light for the methods with their own rules. Each row
// against the plain loop its share rule calls for (tests/halftone/reference), reading nothing of
// a method but its row, at awkward sizes, whole, in bands and on any number of threads; the worked
// examples; and the scan without the option against the tuned rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "halftone/BuiltInPalettes.h"
#include "halftone/DiffusionFilters.h"
#include "halftone/PaletteMethods.h"
#include "halftone/ScanDiffusion.h"
#include "halftone/Threads.h"
#include "parallel/ThreadPool.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/RenderRows.h"
#include "tests/halftone/reference/ReferenceConserving.h"
#include "tests/halftone/reference/ReferenceDiffusion.h"
#include "tests/support/IdentityContents.h"
#include "tests/support/RenderedRows.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::WorkImage;

std::shared_ptr<const halftone::Palette> Named(const char* name) {
    return std::make_shared<const halftone::Palette>(halftone::FindBuiltInPalette(name)->palette);
}

// A palette method is given bw, on which it is the black-and-white conserving loop of its filter
// wherever the picture is gray.
const std::shared_ptr<const halftone::Palette>& Bw() {
    static const auto bw = Named("bw");
    return bw;
}

WorkImage Grayed(WorkImage image) {
    for (std::size_t i = 0; i < image.bytes.size(); i += 3)
        image.bytes[i] = image.bytes[i + 1] = image.bytes[i + 2] = static_cast<std::uint8_t>(
            (image.bytes[i] + image.bytes[i + 1] + image.bytes[i + 2]) / 3);
    return image;
}

// The plain loop of a row's share rule, with the scan's options.
WorkImage Plain(const pipeline::MethodInfo& m, WorkImage image, std::int32_t levels,
                const halftone::MethodOptions& options) {
    const reference::Scan scan{options.serpentine, options.linear, options.luma};
    const bool mono = m.output == pipeline::OutputKind::kBlackAndWhite || m.NeedsPalette();
    switch (m.shares) {
        case pipeline::ShareRule::kConserving:
            reference::Conserving(m.filter, mono ? 0 : levels, options.strength, image.data(),
                                  image.width, image.height, nullptr, 0, options.serpentine);
            break;
        case pipeline::ShareRule::kRounded:
            reference::RoundedShares(m.filter.taps, m.filter.denominator, mono, levels,
                                     image.data(), image.width, image.height, scan);
            break;
        case pipeline::ShareRule::kScaled:
            if (mono)
                reference::FloydSteinbergMono(image.data(), image.width, image.height, scan);
            else
                reference::FloydSteinbergScaled(m.channelValues(levels), image.data(), image.width,
                                                image.height, scan);
            break;
        case pipeline::ShareRule::kOwn:
            ADD_FAILURE() << m.function << " diffuses by no share rule";
    }
    return image;
}

// Through the one render composition: whole, or in bands of bandRows.
WorkImage Rendered(const pipeline::MethodInfo& m, WorkImage image, std::int32_t levels,
                   const halftone::MethodOptions& options,
                   std::int32_t bandRows = pipeline::RenderRows::kWholePicture) {
    pipeline::RenderSpec renderSpec{&m, levels, false};
    renderSpec.options = options;
    if (m.NeedsPalette()) renderSpec.palette = Bw();
    return testing_support::RenderedRows(renderSpec, std::move(image), bandRows);
}

std::vector<std::int32_t> LevelsOf(const pipeline::MethodInfo& m) {
    if (!m.TakesLevelCount()) return {0};
    return {1, 2, 3, 7, 129, 256};
}

// Every combination of the scan's options a row takes: the luma gray in light where it does, and
// a strength below 100 with the serpentine scan where it takes one.
std::vector<halftone::MethodOptions> ScanOptions(const pipeline::MethodInfo& m) {
    std::vector<halftone::MethodOptions> all;
    if (!m.Diffuses()) return all;  // the scan is a diffusion's
    const bool linear = m.Takes(pipeline::MethodOption::kLinear) &&
                        m.shares != pipeline::ShareRule::kConserving;  // those have their own test
    for (const bool serpentine : {false, true})
        for (const bool light : {false, true})
            for (const bool luma : {false, true}) {
                if ((serpentine && !m.Takes(pipeline::MethodOption::kSerpentine)) ||
                    (light && !linear) ||
                    (luma && !(light && m.Takes(pipeline::MethodOption::kLuma))) ||
                    (!serpentine && !light))
                    continue;
                halftone::MethodOptions options;
                options.serpentine = serpentine;
                options.linear = light;
                options.luma = luma;
                all.push_back(options);
                if (serpentine && m.TakesStrength()) {
                    options.strength = 37;
                    all.push_back(options);
                }
            }
    return all;
}

std::string Describe(const pipeline::MethodInfo& m, const halftone::MethodOptions& o) {
    return std::string(m.function) + (o.serpentine ? " serpentine" : "") +
           (o.linear ? " linear" : "") + (o.luma ? " luma" : "") + " strength " +
           std::to_string(o.strength);
}

struct Size {
    int width, height;
};
// One pixel, one column, one row, two rows, narrower and shorter than the filters reach, and
// widths that are multiples of nothing in particular.
constexpr Size kSizes[] = {{1, 1}, {1, 9}, {9, 1},   {2, 2},  {3, 2},
                           {2, 7}, {5, 3}, {17, 13}, {65, 3}, {130, 9}};

TEST(ScanDiffusionTest, EveryRowGivesThePlainLoopsBytes) {
    int checked = 0;
    for (const pipeline::MethodInfo& m : pipeline::Methods())
        for (const halftone::MethodOptions& options : ScanOptions(m)) {
            ++checked;
            for (const std::int32_t levels : LevelsOf(m))
                for (const auto& content : testing_support::kIdentityContents)
                    for (const Size& size : kSizes) {
                        SCOPED_TRACE(Describe(m, options) + ", " + content.name + ", " +
                                     std::to_string(size.width) + " x " +
                                     std::to_string(size.height) + ", levels " +
                                     std::to_string(levels));
                        WorkImage input = content.make(size.width, size.height);
                        if (m.NeedsPalette()) input = Grayed(input);
                        ASSERT_EQ(Rendered(m, input, levels, options).bytes,
                                  Plain(m, input, levels, options).bytes);
                    }
        }
    EXPECT_GT(checked, 0);
}

// Taller than any band, in bands of 1, 7 and 64 rows and whole, on the calling thread and on
// pools of 1 and 3 threads: the same bytes.
TEST(ScanDiffusionTest, EveryRowInBandsOnAnyNumberOfThreads) {
    const WorkImage tall = testing_support::Awkward(101, 150, 13);
    parallel::ThreadPool one(1), three(3);
    for (const pipeline::MethodInfo& m : pipeline::Methods())
        for (const halftone::MethodOptions& options : ScanOptions(m)) {
            const std::int32_t levels = m.TakesLevelCount() ? 6 : 0;
            const WorkImage input = m.NeedsPalette() ? Grayed(tall) : tall;
            const WorkImage expected = Plain(m, input, levels, options);
            for (const std::int32_t band : {0, 1, 7, 64})
                for (parallel::ThreadPool* pool :
                     {static_cast<parallel::ThreadPool*>(nullptr), &one, &three}) {
                    const halftone::ThreadPoolScope scope(pool);
                    ASSERT_EQ(Rendered(m, input, levels, options, band).bytes, expected.bytes)
                        << Describe(m, options) << ", band " << band << ", "
                        << (pool ? pool->Threads() : 0) << " threads";
                }
        }
}

// The first row never changes; so a picture one row high, or one pixel wide, gives the bytes of
// the tuned rows. On noise of two rows or more the scan changes every method.
TEST(ScanDiffusionTest, SerpentineChangesOnlyRowsBelowTheFirst) {
    halftone::MethodOptions serpentine;
    serpentine.serpentine = true;
    for (const pipeline::MethodInfo& m : pipeline::Methods()) {
        if (!m.Takes(pipeline::MethodOption::kSerpentine)) continue;
        SCOPED_TRACE(m.function);
        EXPECT_TRUE(m.Diffuses());
        const std::int32_t levels = m.TakesLevelCount() ? 5 : 0;
        for (const Size size : {Size{37, 1}, Size{1, 23}}) {
            const WorkImage input = testing_support::RandomBytes(size.width, size.height, 5);
            EXPECT_EQ(Rendered(m, input, levels, serpentine).bytes,
                      Rendered(m, input, levels, {}).bytes);
        }
        const WorkImage noise = testing_support::RandomBytes(29, 2, 8);
        const WorkImage with = Rendered(m, noise, levels, serpentine);
        const WorkImage without = Rendered(m, noise, levels, {});
        EXPECT_NE(with.bytes, without.bytes);
        EXPECT_TRUE(
            std::equal(with.bytes.begin(), with.bytes.begin() + 3 * 29, without.bytes.begin()));
    }
}

const pipeline::MethodInfo& Method(const char* name) {
    return *pipeline::FindMethod(name);
}

WorkImage Serpentine(const char* method, const WorkImage& input, std::int32_t levels = 0) {
    halftone::MethodOptions options;
    options.serpentine = true;
    return Rendered(Method(method), input, levels, options);
}

TEST(ScanDiffusionTest, WorkedExamples) {
    const WorkImage gray = testing_support::Gray(3, 3, 100);
    // Burkes, error conserving: B B W / B W B / B W B, against B B W / W B B / B W B.
    EXPECT_EQ(testing_support::Grays(Serpentine("burkes", gray)),
              (std::vector<int>{0, 0, 255, 0, 255, 0, 0, 255, 0}));
    EXPECT_EQ(testing_support::Grays(Rendered(Method("burkes"), gray, 0, {})),
              (std::vector<int>{0, 0, 255, 255, 0, 0, 0, 255, 0}));
    reference::ConservingTrace trace;
    WorkImage plain = gray;
    reference::Conserving(Method("burkes").filter, 0, 100, plain.data(), 3, 3, &trace, 0, true);
    // In places: row 1 was visited from x = 2 down to 0.
    EXPECT_EQ(trace.errors,
              (std::vector<std::int32_t>{100, 125, -111, 121, -103, 94, 123, -123, 102}));
    EXPECT_EQ(trace.entries, (std::vector<std::int32_t>{0, 25, 44, 21, 52, -6, 23, 32, 2}));
    // Its second row on 3 x 2: W B B without the option, B W B with it.
    const WorkImage two = testing_support::Gray(3, 2, 100);
    EXPECT_EQ(testing_support::Grays(Serpentine("burkes", two)),
              (std::vector<int>{0, 0, 255, 0, 255, 0}));
    EXPECT_EQ(testing_support::Grays(Rendered(Method("burkes"), two, 0, {})),
              (std::vector<int>{0, 0, 255, 255, 0, 0}));
    // Floyd–Steinberg's own scaled accumulation, mirrored: B W B / B W B / B B W.
    EXPECT_EQ(testing_support::Grays(Serpentine("fs", gray)),
              (std::vector<int>{0, 255, 0, 0, 255, 0, 0, 0, 255}));
    // The floor ladder in light: a white 2 x 1 row with N = 2 gives 128, 255 under both existing
    // N-level methods; the nearest rung keeps it white.
    halftone::MethodOptions linear;
    linear.linear = true;
    const WorkImage white = testing_support::Gray(2, 1, 255);
    for (const char* name : {"fs-rgb-n", "sierra-rgb-n"})
        EXPECT_EQ(Rendered(Method(name), white, 2, linear).bytes,
                  (std::vector<std::uint8_t>{128, 128, 128, 255, 255, 255}))
            << name;
    EXPECT_EQ(Rendered(Method("jjn-rgb-n"), white, 2, linear).bytes,
              std::vector<std::uint8_t>(6, 255));
}

// The scan without the serpentine option is the tuned rows, for the colour palettes too: the box
// clamp, the error against the colour itself, the device colours written.
TEST(ScanDiffusionTest, ThePaletteScanIsTheTunedRowsWithoutTheOption) {
    const WorkImage noise = testing_support::RandomBytes(53, 31, 4);
    for (const char* name : {"bwr", "acep7-measured", "gameboy", "pico8", "websafe"})
        for (const bool device : {false, true}) {
            const auto palette = Named(name);
            if (device && palette->device.empty()) continue;
            halftone::ScanMethod scan;
            scan.filter = halftone::kFloydSteinberg.Taps();
            scan.shares = halftone::ScanShares::kConserving;
            scan.output = halftone::ScanOutput::kPalette;
            scan.palette = {palette.get(), device};
            WorkImage scanned = noise, tuned = noise;
            ASSERT_EQ(halftone::ScanDiffuse(scanned.data(), 53, 31, scan),
                      halftone::Diffusion::kDone);
            ASSERT_EQ(halftone::FloydSteinbergPalette(tuned.data(), 53, 31, scan.palette),
                      halftone::Diffusion::kDone);
            EXPECT_EQ(scanned.bytes, tuned.bytes) << name << (device ? " device" : "");
        }
}

// The filters of the methods run on loops of their own, any other filter on the data-driven one.
// Every weight and the denominator doubled make a filter that no method has, whose shares under
// every rule are the same: so the two loops must give the same bytes.
TEST(ScanDiffusionTest, AFilterAsDataGivesItsKnownLoopsBytes) {
    using halftone::ScanOutput;
    using halftone::ScanShares;
    const WorkImage noise = testing_support::RandomBytes(23, 9, 5);
    const auto bwr = Named("bwr");
    struct Case {
        halftone::FilterTaps filter;
        ScanShares shares;
        ScanOutput output;
    } cases[] = {
        {halftone::kFloydSteinberg.Taps(), ScanShares::kScaled, ScanOutput::kBlackOrWhite},
        {halftone::kFloydSteinberg.Taps(), ScanShares::kScaled, ScanOutput::kThreshold},
        {halftone::kFloydSteinberg.Taps(), ScanShares::kFloored, ScanOutput::kLadder},
        {halftone::kSierra.Taps(), ScanShares::kFloored, ScanOutput::kBlackOrWhite},
        {halftone::kSierraLite.Taps(), ScanShares::kFloored, ScanOutput::kLadder},
        {halftone::kJarvisJudiceNinke.Taps(), ScanShares::kConserving, ScanOutput::kBlackOrWhite},
        {halftone::kAtkinson.Taps(), ScanShares::kConserving, ScanOutput::kLadder},
        {halftone::kStucki.Taps(), ScanShares::kConserving, ScanOutput::kPalette},
    };
    for (const Case& c : cases)
        for (const bool linear : {false, true}) {
            std::vector<halftone::Tap> doubled(c.filter.taps.begin(), c.filter.taps.end());
            for (halftone::Tap& tap : doubled) tap.weight *= 2;
            halftone::ScanMethod known;
            known.filter = c.filter;
            known.shares = c.shares;
            known.output = c.output;
            known.levelCount = 3;
            known.palette = {bwr.get()};
            known.options.serpentine = true;
            known.options.linear = linear;
            known.options.strength = c.shares == ScanShares::kConserving ? 61 : 100;
            halftone::ScanMethod data = known;
            data.filter = {doubled, 2 * c.filter.denominator};
            WorkImage byKnown = noise, byData = noise;
            ASSERT_EQ(halftone::ScanDiffuse(byKnown.data(), 23, 9, known),
                      halftone::Diffusion::kDone);
            ASSERT_EQ(halftone::ScanDiffuse(byData.data(), 23, 9, data),
                      halftone::Diffusion::kDone);
            EXPECT_EQ(byKnown.bytes, byData.bytes)
                << c.filter.taps.size() << " taps, rule " << static_cast<int>(c.shares)
                << (linear ? " linear" : "");
            EXPECT_NE(byKnown.bytes, noise.bytes);
        }
}

// What the scan refuses leaves the picture as it is, as the methods do.
TEST(ScanDiffusionTest, RefusedMethodsLeaveThePictureAlone) {
    const WorkImage noise = testing_support::RandomBytes(9, 4, 2);
    halftone::ScanMethod ladder;
    ladder.filter = halftone::kSierra.Taps();
    ladder.output = halftone::ScanOutput::kLadder;
    ladder.options.serpentine = true;
    const halftone::Tap backwards[] = {{-1, 0, 1}};
    const halftone::Palette empty{"none", {}, {}};
    struct Case {
        const char* what;
        halftone::ScanMethod method;
    } cases[] = {{"level count 0", ladder}, {"level count 257", ladder},
                 {"strength 101", ladder},  {"a tap behind the pixel", ladder},
                 {"no palette", ladder},    {"an empty palette", ladder}};
    cases[1].method.levelCount = 257;
    cases[2].method.levelCount = 4;
    cases[2].method.shares = halftone::ScanShares::kConserving;
    cases[2].method.options.strength = 101;
    cases[3].method.levelCount = 4;
    cases[3].method.filter = {backwards, 1};
    cases[4].method.shares = cases[5].method.shares = halftone::ScanShares::kConserving;
    cases[4].method.output = cases[5].method.output = halftone::ScanOutput::kPalette;
    cases[5].method.palette = {&empty};
    for (const Case& c : cases) {
        WorkImage work = noise;
        EXPECT_EQ(halftone::ScanDiffuse(work.data(), 9, 4, c.method), halftone::Diffusion::kDone)
            << c.what;
        EXPECT_EQ(work.bytes, noise.bytes) << c.what;
        const auto stream = halftone::StreamScan(9, 4, c.method);
        ASSERT_NE(stream, nullptr) << c.what;
        work = noise;
        stream->Rows(work.data(), 4);
        EXPECT_EQ(work.bytes, noise.bytes) << c.what;
    }
}

}  // namespace
