// The error-conserving methods against the worked examples and edge cases of their definition:
// the share rule on its own, the patterns of the tuned methods and the traces (entries and errors)
// of the plain loop, the clamp, the nearest rung and the strength.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "halftone/ConservingShares.h"
#include "halftone/DiffusionFilters.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/RenderSpec.h"
#include "tests/halftone/reference/ReferenceConserving.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::WorkImage;

const pipeline::MethodInfo& Method(std::string_view name) {
    const pipeline::MethodInfo* method = pipeline::FindMethod(name);
    EXPECT_NE(method, nullptr) << name;
    return *method;
}

WorkImage Rendered(const pipeline::MethodInfo& method, WorkImage image, std::int32_t levels = 0,
                   std::int32_t strength = 100) {
    EXPECT_EQ(pipeline::ApplyMethod(method, levels, image.data(), image.width, image.height,
                                    halftone::SystemPlanes(), {strength}),
              pipeline::Applied::kRan);
    return image;
}

// "BBWB/..." of a black-and-white result, rows split by '/'.
std::string Pattern(const WorkImage& image) {
    std::string pattern;
    for (int y = 0; y < image.height; ++y) {
        if (y > 0) pattern += '/';
        for (int x = 0; x < image.width; ++x) pattern += image.At(x, y).g == 255 ? 'W' : 'B';
    }
    return pattern;
}

// The shares of the tuned rule: the floors and the extra units, by the rule and by its table.
template <const auto& kFilter>
std::vector<std::int32_t> TunedShares(std::int32_t error, std::uint32_t present) {
    using Shares = halftone::ConservingShares<kFilter>;
    const std::uint32_t extra = Shares::ExtraUnits(error, present);
    std::vector<std::int32_t> shares(kFilter.kTaps, 0);
    for (int t = 0; t < Shares::kTaps; ++t)
        if (present >> t & 1)
            shares[t] = halftone::FloorDivide(error * kFilter.taps[t].weight, Shares::kD) +
                        static_cast<std::int32_t>(extra >> t & 1);
    return shares;
}

constexpr std::uint32_t kAll = 0xFFFF;

TEST(ConservingSharesTest, WorkedShareRule) {
    using V = std::vector<std::int32_t>;
    const auto& jjn = halftone::kJarvisJudiceNinke;
    EXPECT_EQ(TunedShares<jjn>(100, 0xFFF), (V{15, 11, 6, 11, 15, 10, 6, 2, 6, 10, 6, 2}));
    EXPECT_EQ(TunedShares<halftone::kAtkinson>(100, 0x3F), (V{13, 13, 13, 12, 12, 12}));
    EXPECT_EQ(TunedShares<jjn>(1, 0xFFF), (V{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(TunedShares<jjn>(-1, 0xFFF), (V{0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(TunedShares<jjn>(24, 0xFFF)[0], 4);
    EXPECT_EQ(TunedShares<jjn>(-24, 0xFFF)[0], -3);
    // Example 1's first pixels: (0, 0) of a 4 × 3 picture lacks the targets at x − 1 and x − 2.
    EXPECT_EQ(TunedShares<jjn>(100, 0b111001110011), (V{15, 11, 0, 0, 15, 10, 6, 0, 0, 10, 6, 2}));
    EXPECT_EQ(TunedShares<halftone::kStucki>(100, 0b111001110011),
              (V{19, 10, 0, 0, 19, 10, 5, 0, 0, 9, 5, 2}));
    EXPECT_EQ(TunedShares<halftone::kBurkes>(100, 0b1110011), (V{25, 13, 0, 0, 25, 12, 6}));
    EXPECT_EQ(TunedShares<halftone::kTwoRowSierra>(100, 0b1110011), (V{25, 19, 0, 0, 19, 12, 6}));
    EXPECT_EQ(TunedShares<halftone::kAtkinson>(100, 0b111011), (V{13, 13, 0, 13, 12, 12}));
    // Example 2: (1, 0) of JJN with e = −42 and ten targets; Example 3's blue at (0, 0).
    EXPECT_EQ(TunedShares<jjn>(-42, 0b111101111011),
              (V{-6, -4, 0, -4, -6, -4, -3, 0, -3, -5, -3, -1}));
    EXPECT_EQ(TunedShares<halftone::kBurkes>(12, 0b1110011), (V{3, 2, 0, 0, 3, 1, 1}));
    // Example 4: (0, 0) of a 4 × 1 row.
    EXPECT_EQ(TunedShares<halftone::kBurkes>(-95, 0b11), (V{-24, -12, 0, 0, 0, 0, 0}));
}

// For every filter of the table, every set of targets an edge leaves and every error on either
// scale: the shares add up to round(e × K / D), none has the other sign, each lies within one
// unit of its ideal, the plain loop's rule agrees, and so does the table the methods read.
template <const auto& kFilter>
void CheckEveryClass() {
    using Shares = halftone::ConservingShares<kFilter>;
    const auto& table = Shares::Extras();
    for (int c = 0; c < Shares::kClasses; ++c) {
        const std::uint32_t present = Shares::Present(c);
        std::vector<bool> presentList(kFilter.kTaps);
        std::int32_t weights = 0;
        for (int t = 0; t < Shares::kTaps; ++t) {
            presentList[t] = (present >> t & 1) != 0;
            if (presentList[t]) weights += kFilter.taps[t].weight;
        }
        for (std::int32_t e = -300; e <= 300; ++e) {
            SCOPED_TRACE("class " + std::to_string(c) + ", error " + std::to_string(e));
            const std::vector<std::int32_t> shares = TunedShares<kFilter>(e, present);
            ASSERT_EQ(shares, reference::ConservingShares(kFilter.Taps(), presentList, e));
            ASSERT_EQ(table.Extra(c, e), Shares::ExtraUnits(e, present));
            std::int32_t sum = 0;
            for (int t = 0; t < Shares::kTaps; ++t) {
                if (!presentList[t]) continue;
                sum += shares[t];
                const std::int32_t scaled = shares[t] * Shares::kD;
                const std::int32_t ideal = e * kFilter.taps[t].weight;
                ASSERT_LT(std::abs(scaled - ideal), Shares::kD);
                ASSERT_GE(std::int64_t{shares[t]} * e, 0);
            }
            ASSERT_EQ(sum, halftone::RoundDivide(e * weights, Shares::kD));
        }
    }
    // Errors of linear light too, sampled.
    for (std::int32_t e = -32767; e <= 32767; e += 97)
        ASSERT_EQ(table.Extra(Shares::kInterior, e),
                  Shares::ExtraUnits(e, kAll & Shares::Present(Shares::kInterior)));
}

TEST(ConservingSharesTest, EveryEdgeClassAndError) {
    CheckEveryClass<halftone::kJarvisJudiceNinke>();
    CheckEveryClass<halftone::kStucki>();
    CheckEveryClass<halftone::kBurkes>();
    CheckEveryClass<halftone::kAtkinson>();
    CheckEveryClass<halftone::kTwoRowSierra>();
    CheckEveryClass<halftone::kSierraLite>();
}

// The filters the table carries, as the definition draws them.
TEST(ConservingSharesTest, TheTableCarriesTheDefinedFilters) {
    const struct {
        const char* name;
        std::int32_t denominator;
        std::vector<std::int32_t> weights;  // in tap order
    } filters[] = {
        {"jjn", 48, {7, 5, 3, 5, 7, 5, 3, 1, 3, 5, 3, 1}},
        {"stucki", 42, {8, 4, 2, 4, 8, 4, 2, 1, 2, 4, 2, 1}},
        {"burkes", 32, {8, 4, 2, 4, 8, 4, 2}},
        {"atkinson", 8, {1, 1, 1, 1, 1, 1}},
        {"sierra2", 16, {4, 3, 1, 2, 3, 2, 1}},
        {"sierra-lite-rgb-n", 4, {2, 1, 1}},
    };
    for (const auto& f : filters) {
        const halftone::FilterTaps taps = Method(f.name).filter;
        EXPECT_EQ(taps.denominator, f.denominator) << f.name;
        std::vector<std::int32_t> weights;
        for (const halftone::Tap& tap : taps.taps) weights.push_back(tap.weight);
        EXPECT_EQ(weights, f.weights) << f.name;
    }
    EXPECT_EQ(Method("atkinson").filter.taps[5].dy, 2);
    EXPECT_EQ(Method("jjn").filter.taps[7].dx, -2);
}

struct Trace {
    const char* method;
    const char* pattern;
    std::vector<std::int32_t> entries, errors;
};

// Example 1: a 4 × 3 picture whose bytes are all 100.
TEST(ConservingExamplesTest, Example1FlatGray) {
    const Trace traces[] = {
        {"jjn",
         "BBWB/BWBB/BWBW",
         {0, 15, 28, -6, 19, 37, 5, 10, 26, 44, 20, 29},
         {100, 115, -127, 94, 119, -118, 105, 110, 126, -111, 120, -126}},
        {"atkinson",
         "BBWB/BBWB/WBBW",
         {0, 13, 28, -1, 27, 26, 43, -2, 44, 18, -1, 37},
         {100, 113, -127, 99, 127, 126, -112, 98, -111, 118, 99, -118}},
        {"stucki",
         "BBWB/BWBB/WBWB",
         {0, 19, 33, -12, 24, 50, -6, 19, 29, -5, 31, 17},
         {100, 119, -122, 88, 124, -105, 94, 119, -126, 95, -124, 117}},
        {"burkes",
         "BBWB/WBBW/BWBB",
         {0, 25, 44, -11, 34, 5, 15, 58, -10, 42, 5, 9},
         {100, 125, -111, 89, -121, 105, 115, -97, 90, -113, 105, 109}},
        {"sierra2",
         "BBWB/WBBW/BWBB",
         {0, 25, 50, -3, 28, -3, 15, 60, -5, 34, 2, 5},
         {100, 125, -105, 97, -127, 97, 115, -95, 95, -121, 102, 105}},
    };
    for (const Trace& t : traces) {
        SCOPED_TRACE(t.method);
        const WorkImage input = testing_support::Gray(4, 3, 100);
        EXPECT_EQ(Pattern(Rendered(Method(t.method), input)), t.pattern);
        WorkImage plain = input;
        reference::ConservingTrace trace;
        reference::Conserving(Method(t.method).filter, 0, 100, plain.data(), 4, 3, &trace);
        EXPECT_EQ(Pattern(plain), t.pattern);
        EXPECT_EQ(trace.entries, t.entries);
        EXPECT_EQ(trace.errors, t.errors);
    }
}

// Example 2: mixed grays.
TEST(ConservingExamplesTest, Example2MixedGrays) {
    const WorkImage input =
        testing_support::FromGrays(4, 3, {90, 200, 40, 160, 130, 60, 210, 100, 20, 150, 110, 240});
    const struct {
        const char* method;
        std::vector<std::int32_t> errors;
    } cases[] = {
        {"jjn", {90, -42, 44, -93, -113, 46, -52, 86, 12, -107, 91, -10}},
        {"stucki", {90, -38, 42, -90, -109, 41, -48, 80, 9, -107, 88, -4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(Pattern(Rendered(Method(c.method), input)), "BWBW/WBWB/BWBW");
        WorkImage plain = input;
        reference::ConservingTrace trace;
        reference::Conserving(Method(c.method).filter, 0, 100, plain.data(), 4, 3, &trace);
        EXPECT_EQ(trace.errors, c.errors);
    }
}

// Example 3: Burkes to 7 levels, where the top rung is 252: red is clamped and carries nothing.
TEST(ConservingExamplesTest, Example3LevelsBelowTheTop) {
    const WorkImage input = testing_support::Uniform(3, 2, {12, 130, 255});
    const WorkImage result = Rendered(Method("burkes-rgb-n"), input, 7);
    const testing_support::Bgr expected[] = {{0, 144, 252}, {0, 144, 252},  {0, 108, 252},
                                             {0, 108, 252}, {36, 144, 252}, {36, 144, 252}};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(result.At(i % 3, i / 3), expected[i]) << i;
    const struct {
        int channel;
        std::vector<std::int32_t> entries, errors;
    } channels[] = {
        {2, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {1, {0, -3, -6, -4, 0, -1}, {-14, -17, 16, 18, -14, -15}},
        {0, {0, 3, 6, 6, 11, 7}, {12, 15, 18, 18, -13, -17}},
    };
    for (const auto& c : channels) {
        WorkImage plain = input;
        reference::ConservingTrace trace;
        reference::Conserving(Method("burkes-rgb-n").filter, 7, 100, plain.data(), 3, 2, &trace,
                              c.channel);
        EXPECT_EQ(plain.bytes, result.bytes);
        EXPECT_EQ(trace.entries, c.entries) << c.channel;
        EXPECT_EQ(trace.errors, c.errors) << c.channel;
    }
}

// Example 4: the clamp keeps a white pixel's error from darkening a pixel beyond a black run;
// Example 5: strength 50; Example 6: the mean gray of pure colours.
TEST(ConservingExamplesTest, Examples4To6ClampStrengthAndMean) {
    EXPECT_EQ(
        Pattern(Rendered(Method("burkes"), testing_support::FromGrays(4, 1, {160, 0, 0, 128}))),
        "WBBW");
    const WorkImage gray100 = testing_support::Gray(4, 1, 100);
    EXPECT_EQ(Pattern(Rendered(Method("jjn"), gray100, 0, 50)), "BBBB");
    EXPECT_EQ(Pattern(Rendered(Method("jjn"), gray100, 0, 100)), "BBBW");
    WorkImage plain = gray100;
    reference::ConservingTrace trace;
    reference::Conserving(Method("jjn").filter, 0, 50, plain.data(), 4, 1, &trace);
    EXPECT_EQ(trace.entries, (std::vector<std::int32_t>{0, 8, 13, 14}));
    EXPECT_EQ(trace.errors, (std::vector<std::int32_t>{50, 54, 57, 57}));
    WorkImage colours = testing_support::Generate(4, 1, [](int x, int) {
        const testing_support::Bgr c[] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 255, 255}};
        return c[x];
    });
    EXPECT_EQ(Pattern(Rendered(Method("burkes"), colours)), "BBBW");
}

// The black-and-white methods of the table: the mean's threshold on a single pixel, black and
// white pictures unchanged, strength 0 the plain threshold, a strength outside 0..100 refused.
TEST(ConservingEdgeCasesTest, BlackAndWhite) {
    for (const pipeline::MethodInfo& m : pipeline::Methods()) {
        if (!m.TakesStrength() || m.TakesLevelCount() || m.NeedsPalette()) continue;
        SCOPED_TRACE(m.name);
        EXPECT_EQ(Pattern(Rendered(m, testing_support::Uniform(1, 1, {127, 128, 129}))), "W");
        EXPECT_EQ(Pattern(Rendered(m, testing_support::Uniform(1, 1, {127, 127, 129}))), "B");
        for (const std::uint8_t v : {0, 255}) {
            const WorkImage flat = testing_support::Gray(19, 13, v);
            EXPECT_EQ(Rendered(m, flat).bytes, flat.bytes);
        }
        const WorkImage noise = testing_support::RandomBytes(19, 13, 5);
        WorkImage threshold = noise;
        for (std::size_t i = 0; i < threshold.bytes.size(); i += 3) {
            const int gray = (noise.bytes[i] + noise.bytes[i + 1] + noise.bytes[i + 2]) / 3;
            threshold.bytes[i] = threshold.bytes[i + 1] = threshold.bytes[i + 2] =
                gray >= 128 ? 255 : 0;
        }
        EXPECT_EQ(Rendered(m, noise, 0, 0).bytes, threshold.bytes);
        for (const std::int32_t s : {-1, 101})
            EXPECT_EQ(Rendered(m, noise, 0, s).bytes, noise.bytes);
    }
}

// The N-level methods of the table: the nearest rung and its ties, white on the top rung, the
// counts that keep every byte, strength 0 the plain nearest rung.
TEST(ConservingEdgeCasesTest, NearestRung) {
    const struct {
        std::int32_t levels;
        std::uint8_t in, out;
    } rungs[] = {{4, 32, 0},      {4, 33, 64},   {4, 223, 192}, {4, 224, 255}, {2, 64, 0},
                 {2, 191, 128},   {2, 192, 255}, {1, 127, 0},   {1, 128, 255}, {7, 255, 252},
                 {129, 255, 129}, {3, 42, 0},    {3, 43, 85}};
    for (const pipeline::MethodInfo& m : pipeline::Methods()) {
        if (!m.TakesStrength() || !m.TakesLevelCount()) continue;
        SCOPED_TRACE(m.name);
        for (const auto& r : rungs) {
            const WorkImage one =
                Rendered(m, testing_support::Uniform(1, 1, {r.in, r.in, r.in}), r.levels);
            EXPECT_EQ(one.bytes[0], r.out) << int(r.in) << " to " << r.levels << " levels";
        }
        for (const auto& [levels, top] : {std::pair{2, 255}, {7, 252}, {129, 129}})
            EXPECT_EQ(Rendered(m, testing_support::Gray(13, 7, 255), levels).bytes,
                      testing_support::Gray(13, 7, static_cast<std::uint8_t>(top)).bytes);
        const WorkImage noise = testing_support::RandomBytes(19, 13, 9);
        for (const std::int32_t levels : {255, 256})
            EXPECT_EQ(Rendered(m, noise, levels).bytes, noise.bytes);
        WorkImage nearest = noise;
        for (std::uint8_t& byte : nearest.bytes) {
            WorkImage one = testing_support::Uniform(1, 1, {byte, byte, byte});
            byte = Rendered(m, one, 5).bytes[0];
        }
        EXPECT_EQ(Rendered(m, noise, 5, 0).bytes, nearest.bytes);
        for (const std::int32_t levels : {0, 257})
            EXPECT_EQ(Rendered(m, noise, levels).bytes, noise.bytes);
    }
}

// The tone of flat grays over the interior of 256 × 256 (a 16-pixel border left out, where the
// error that leaves the picture does not reach): within half a level for every black-and-white
// method that passes on all of its error. Atkinson drops 2/8 of each by design.
TEST(ConservingToneTest, FlatGraysKeepTheirToneWithinHalfALevel) {
    for (const pipeline::MethodInfo& m : pipeline::Methods()) {
        if (!m.TakesStrength() || m.TakesLevelCount() || m.NeedsPalette()) continue;
        std::int32_t weights = 0;
        for (const halftone::Tap& tap : m.filter.taps) weights += tap.weight;
        if (weights != m.filter.denominator) continue;
        for (const std::uint8_t gray : {16, 64, 128, 192, 240}) {
            const WorkImage result = Rendered(m, testing_support::Gray(256, 256, gray));
            double sum = 0;
            for (int y = 16; y < 240; ++y)
                for (int x = 16; x < 240; ++x) sum += result.At(x, y).g;
            const double tone = sum / (224.0 * 224.0) - gray;
            EXPECT_LE(std::abs(tone), 0.5) << m.name << " at gray " << int(gray);
        }
    }
}

// The whole of flat 128 × 128 grays, edges and all: the tones the definition works out.
TEST(ConservingToneTest, WholeFlatGraysHaveTheDefinedTones) {
    const std::uint8_t grays[] = {16, 64, 128, 192, 240};
    const struct {
        const char* method;
        double tones[5];
    } cases[] = {
        {"jjn", {-1.276, -1.028, -0.002, +1.071, +1.319}},
        {"stucki", {-1.261, -0.919, -0.064, +0.869, +1.210}},
        {"burkes", {-1.012, -0.841, -0.080, +0.775, +0.992}},
        {"atkinson", {-16.000, -14.927, -0.500, +19.483, +15.000}},
        {"sierra2", {-0.950, -0.810, -0.033, +0.791, +0.977}},
    };
    for (const auto& c : cases)
        for (int g = 0; g < 5; ++g) {
            const WorkImage result =
                Rendered(Method(c.method), testing_support::Gray(128, 128, grays[g]));
            double sum = 0;
            for (std::size_t i = 0; i < result.bytes.size(); i += 3) sum += result.bytes[i];
            EXPECT_NEAR(sum / (128.0 * 128.0) - grays[g], c.tones[g], 0.0005)
                << c.method << " at gray " << int(grays[g]);
        }
}

}  // namespace
