// Every error-conserving method of the table against the plain loop of tests/halftone/reference,
// reading nothing of a method but its row: sizes that hit each edge of the tuned loops (one row,
// one column, fewer columns than the filter reaches, widths around a span of the wavefront and a
// run of the black-and-white rows), level counts and strengths; then whole, in bands and on any
// number of threads, over a picture taller than a band.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "halftone/Threads.h"
#include "halftone/WideVectors.h"
#include "parallel/ThreadCount.h"
#include "parallel/ThreadPool.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/RenderRows.h"
#include "tests/halftone/reference/ReferenceConserving.h"
#include "tests/support/IdentityContents.h"
#include "tests/support/RenderedRows.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::WorkImage;

const pipeline::MethodInfo* AsMethod(int code) {
    return pipeline::FindMethod(code);
}

std::vector<int> ConservingCodes() {
    std::vector<int> codes;
    for (const pipeline::MethodInfo& m : pipeline::Methods())
        // The palette methods have a plain loop of their own (PaletteMethodsTest).
        if (m.TakesStrength() && !m.NeedsPalette()) codes.push_back(m.code);
    return codes;
}

WorkImage Plain(const pipeline::MethodInfo& m, WorkImage image, std::int32_t levels,
                std::int32_t strength) {
    reference::Conserving(m.filter, m.TakesLevelCount() ? levels : 0, strength, image.data(),
                          image.width, image.height);
    return image;
}

// Through the one render composition: the whole picture, or bands of bandRows.
WorkImage Tuned(const pipeline::MethodInfo& m, WorkImage image, std::int32_t levels,
                std::int32_t strength,
                std::int32_t bandRows = pipeline::RenderRows::kWholePicture) {
    pipeline::RenderSpec renderSpec{&m, levels, false};
    renderSpec.options.strength = strength;
    return testing_support::RenderedRows(renderSpec, std::move(image), bandRows);
}

std::string FirstDifference(const WorkImage& tuned, const WorkImage& expected) {
    for (std::size_t i = 0; i < expected.bytes.size(); ++i)
        if (tuned.bytes[i] != expected.bytes[i]) {
            const std::size_t pixel = i / 3;
            return "pixel (" + std::to_string(pixel % static_cast<std::size_t>(expected.width)) +
                   ", " + std::to_string(pixel / static_cast<std::size_t>(expected.width)) +
                   ") byte " + std::to_string(i % 3) + ": " + std::to_string(tuned.bytes[i]) +
                   " instead of " + std::to_string(expected.bytes[i]);
        }
    return "";
}

std::vector<std::int32_t> LadderOf(const pipeline::MethodInfo& m) {
    if (!m.TakesLevelCount()) return {0};
    return {1, 2, 3, 4, 7, 16, 100, 129, 255, 256};
}

struct Size {
    int width, height;
};

// One pixel, one column, one row, narrower and shorter than the filters reach, and widths
// around the wavefront's span (64) and the black-and-white rows' run (256).
constexpr Size kSizes[] = {{1, 1},  {1, 9},   {9, 1},   {2, 2},   {2, 7},  {3, 5},
                           {5, 3},  {4, 4},   {6, 2},   {17, 13}, {63, 3}, {64, 4},
                           {65, 3}, {255, 2}, {256, 3}, {257, 2}, {130, 9}};

class ConservingIdentityTest : public ::testing::TestWithParam<int> {};

TEST_P(ConservingIdentityTest, GivesThePlainLoopsBytes) {
    const pipeline::MethodInfo& m = *AsMethod(GetParam());
    for (const std::int32_t levels : LadderOf(m))
        for (const std::int32_t strength : {100, 37})
            for (const auto& content : testing_support::kIdentityContents)
                for (const Size& size : kSizes) {
                    SCOPED_TRACE(std::string(content.name) + ", " + std::to_string(size.width) +
                                 " x " + std::to_string(size.height) + ", levels " +
                                 std::to_string(levels) + ", strength " + std::to_string(strength));
                    const WorkImage input = content.make(size.width, size.height);
                    const WorkImage expected = Plain(m, input, levels, strength);
                    for (const bool wide : {true, false}) {
                        halftone::UseWideVectors(wide);
                        ASSERT_EQ(FirstDifference(Tuned(m, input, levels, strength), expected), "");
                    }
                    halftone::UseWideVectors(true);
                }
}

// One pool of each size for the whole program, as a program has one.
const std::vector<std::unique_ptr<parallel::ThreadPool>>& Pools() {
    static const auto pools = [] {
        std::vector<std::unique_ptr<parallel::ThreadPool>> made;
        for (const int threads : {1, 2, 3, parallel::MachineThreads()})
            made.push_back(std::make_unique<parallel::ThreadPool>(threads));
        return made;
    }();
    return pools;
}

// Taller than a band and than the rows at work at once, wide enough for several spans: whole,
// in bands of 1, 7 and 64 rows, on the calling thread and on pools of 1, 2, 3 and all threads.
TEST_P(ConservingIdentityTest, GivesThePlainLoopsBytesInBandsOnAnyNumberOfThreads) {
    const pipeline::MethodInfo& m = *AsMethod(GetParam());
    const WorkImage input = testing_support::Awkward(301, 150, 13);
    for (const std::int32_t strength : {100, 59}) {
        const std::int32_t levels = m.TakesLevelCount() ? 6 : 0;
        const WorkImage expected = Plain(m, input, levels, strength);
        for (const std::int32_t band : {0, 1, 7, 64}) {
            ASSERT_EQ(FirstDifference(Tuned(m, input, levels, strength, band), expected), "")
                << "band " << band << ", strength " << strength;
            for (const auto& pool : Pools()) {
                const halftone::ThreadPoolScope scope(pool.get());
                ASSERT_EQ(FirstDifference(Tuned(m, input, levels, strength, band), expected), "")
                    << "band " << band << ", strength " << strength << ", " << pool->Threads()
                    << " threads";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryConservingMethod, ConservingIdentityTest,
                         ::testing::ValuesIn(ConservingCodes()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "_" +
                                    std::string(AsMethod(info.param)->function);
                         });

}  // namespace
