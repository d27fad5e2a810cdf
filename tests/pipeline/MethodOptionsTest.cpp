// The method options through the table: each method runs the options its row lists, exactly as
// defined, whole, in bands and on any number of threads, and is untouched by every other.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "halftone/Threads.h"
#include "parallel/ThreadCount.h"
#include "parallel/ThreadPool.h"
#include "pipeline/LumaGray.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/RenderRows.h"
#include "tests/support/IdentityContents.h"
#include "tests/support/RenderedRows.h"
#include "tests/support/TestPalette.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::Bgr;
using testing_support::WorkImage;

WorkImage Rendered(const pipeline::RenderSpec& renderSpec, WorkImage image,
                   std::int32_t bandRows = pipeline::RenderRows::kWholePicture) {
    return testing_support::RenderedRows(testing_support::WithPalette(renderSpec), std::move(image),
                                         bandRows);
}

// The luma gray written out plainly, weights and rounding as defined.
WorkImage PlainLuma(WorkImage image) {
    for (std::size_t i = 0; i < image.bytes.size(); i += 3) {
        const int b = image.bytes[i], g = image.bytes[i + 1], r = image.bytes[i + 2];
        const auto luma = static_cast<std::uint8_t>((77 * r + 150 * g + 29 * b + 128) / 256);
        image.bytes[i] = image.bytes[i + 1] = image.bytes[i + 2] = luma;
    }
    return image;
}

std::int32_t LevelsFor(const pipeline::MethodInfo& m) {
    return m.TakesLevelCount() ? 6 : 0;
}

// Bands a method can be given: any for a diffusion method, whose stream carries its errors on; a
// multiple of its tiles for a threshold method, which starts each band at its top.
std::vector<std::int32_t> BandsFor(const pipeline::MethodInfo& m) {
    if (m.Diffuses()) return {1, 7, 64};
    return {m.tileRows};
}

halftone::MethodOptions Luma() {
    halftone::MethodOptions options;
    options.luma = true;
    return options;
}

TEST(LumaGrayTest, WeighsTheChannelsAsDefined) {
    const struct {
        Bgr pixel;
        int luma;
    } cases[] = {
        {{0, 0, 255}, 77}, {{0, 255, 0}, 149},  // (150 × 255 + 128) >> 8 = 38378 >> 8
        {{255, 0, 0}, 29}, {{0, 255, 255}, 226},   {{255, 255, 255}, 255},
        {{0, 0, 0}, 0},    {{100, 100, 100}, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pipeline::LumaOf(c.pixel.b, c.pixel.g, c.pixel.r), c.luma)
            << int{c.pixel.r} << "," << int{c.pixel.g} << "," << int{c.pixel.b};
    // Every gray keeps its value.
    for (int v = 0; v < 256; ++v) {
        const auto g = static_cast<std::uint8_t>(v);
        EXPECT_EQ(pipeline::LumaOf(g, g, g), v);
    }
}

// Burkes on the row red, green, blue, yellow: B B B W by the mean, B W B W by luma.
TEST(LumaGrayTest, BurkesOnRedGreenBlueYellow) {
    const WorkImage row = testing_support::Generate(4, 1, [](int x, int) {
        const Bgr colours[] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 255, 255}};
        return colours[x];
    });
    const pipeline::MethodInfo& burkes = *pipeline::FindMethod("BurkesMono");
    EXPECT_EQ(testing_support::Grays(Rendered({&burkes, 0, false}, row)),
              (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(testing_support::Grays(Rendered({&burkes, 0, false, Luma()}, row)),
              (std::vector<int>{0, 255, 0, 255}));
}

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
constexpr Size kSizes[] = {{1, 1},  {1, 9},  {9, 1},   {2, 7},   {5, 3},    {17, 13},
                           {63, 3}, {65, 3}, {257, 2}, {130, 9}, {301, 150}};

// With luma a black-and-white method gives its bytes without it on the picture turned to its
// luma gray: every method of the table that takes the option, on every size, whole and in bands
// on pools of any size.
TEST(MethodOptionsTest, LumaIsTheMethodOnTheLumaGrayPicture) {
    int checked = 0;
    for (const pipeline::MethodInfo& m : pipeline::Methods()) {
        if (!m.Takes(pipeline::MethodOption::kLuma)) continue;
        ++checked;
        EXPECT_EQ(m.output, pipeline::OutputKind::kBlackAndWhite) << m.function;
        for (const auto& content : testing_support::kIdentityContents)
            for (const Size& size : kSizes) {
                SCOPED_TRACE(std::string(m.function) + ", " + content.name + ", " +
                             std::to_string(size.width) + " x " + std::to_string(size.height));
                const WorkImage input = content.make(size.width, size.height);
                const WorkImage expected = Rendered({&m, 0, false}, PlainLuma(input));
                const pipeline::RenderSpec renderSpec{&m, 0, false, Luma()};
                ASSERT_EQ(Rendered(renderSpec, input).bytes, expected.bytes);
                if (size.height < 100) continue;
                for (const std::int32_t band : BandsFor(m))
                    for (const auto& pool : Pools()) {
                        const halftone::ThreadPoolScope scope(pool.get());
                        ASSERT_EQ(Rendered(renderSpec, input, band).bytes, expected.bytes)
                            << "band " << band << ", " << pool->Threads() << " threads";
                    }
            }
    }
    EXPECT_GT(checked, 0);
}

// The gray pass first leaves luma nothing to change.
TEST(MethodOptionsTest, AfterTheGrayPassLumaChangesNothing) {
    const WorkImage input = testing_support::Awkward(37, 23);
    for (const pipeline::MethodInfo& m : pipeline::Methods()) {
        if (!m.Takes(pipeline::MethodOption::kLuma)) continue;
        SCOPED_TRACE(m.function);
        EXPECT_EQ(Rendered({&m, 0, true, Luma()}, input).bytes,
                  Rendered({&m, 0, true}, input).bytes);
    }
}

// An option a method does not take leaves its bytes as they are, through the render and through
// ApplyMethod alike.
TEST(MethodOptionsTest, AnOptionAMethodDoesNotTakeChangesNothing) {
    const WorkImage input = testing_support::Awkward(67, 101);
    for (const pipeline::MethodInfo& m : pipeline::Methods()) {
        SCOPED_TRACE(m.function);
        const std::int32_t levels = LevelsFor(m);
        const WorkImage plain = Rendered({&m, levels, false}, input);
        halftone::MethodOptions others;
        if (!m.Takes(pipeline::MethodOption::kLuma)) others.luma = true;
        if (!m.Takes(pipeline::MethodOption::kStrength)) others.strength = 40;
        EXPECT_EQ(Rendered({&m, levels, false, others}, input).bytes, plain.bytes);
        for (const std::int32_t band : BandsFor(m))
            EXPECT_EQ(Rendered({&m, levels, false, others}, input, band).bytes, plain.bytes);
        WorkImage applied = input;
        EXPECT_EQ(
            pipeline::ApplyMethod(m, levels, testing_support::OutputFor(m), applied.data(),
                                  applied.width, applied.height, halftone::SystemPlanes(), others),
            pipeline::Applied::kRan);
        EXPECT_EQ(applied.bytes, plain.bytes);
        const halftone::MethodOptions taken = pipeline::OptionsTaken(m, others);
        EXPECT_EQ(taken, halftone::MethodOptions{});
    }
}

// A strength out of range leaves the picture as it was, luma gray included.
TEST(MethodOptionsTest, ARefusedStrengthLeavesThePictureAsItWas) {
    const WorkImage input = testing_support::Awkward(19, 11);
    for (const pipeline::MethodInfo& m : pipeline::Methods()) {
        if (!m.TakesStrength()) continue;
        SCOPED_TRACE(m.function);
        halftone::MethodOptions options = Luma();
        options.strength = 101;
        const std::int32_t levels = LevelsFor(m);
        EXPECT_EQ(Rendered({&m, levels, false, options}, input).bytes, input.bytes);
        EXPECT_EQ(Rendered({&m, levels, false, options}, input, 4).bytes, input.bytes);
    }
}

}  // namespace
