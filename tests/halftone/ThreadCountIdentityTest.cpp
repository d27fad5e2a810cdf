// Every method gives the same bytes on any number of threads as on the calling thread alone: pools
// of 1, 2, 3, 7 and the machine's count of threads, over pictures of awkward sizes (one row, one
// column, fewer columns than threads, heights that no band size divides) and one wide enough for a
// diffusion row to pass through several steps while the rows below follow.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "halftone/Threads.h"
#include "parallel/ThreadCount.h"
#include "parallel/ThreadPool.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/ToGray.h"
#include "tests/support/TestPalette.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::WorkImage;

struct Variant {
    std::string name;
    int code;
    std::int32_t levelCount;  // for the methods that take one
};

void PrintTo(const Variant& variant, std::ostream* os) {
    *os << variant.name;
}

// The level counts the identity tests cover, outside 1..256 included.
constexpr std::int32_t kCounts[] = {-1, 0,  1,  2,   3,   4,   5,   6,   7,   8,   15,
                                    17, 63, 64, 100, 128, 129, 200, 254, 255, 256, 257};

std::vector<Variant> Variants() {
    std::vector<Variant> variants;
    for (const pipeline::MethodInfo& m : pipeline::Methods()) {
        const std::string name = std::to_string(m.code) + "_" + std::string(m.function);
        if (!m.TakesLevelCount()) {
            variants.push_back({name, m.code, 1});
            continue;
        }
        for (const std::int32_t n : kCounts)
            variants.push_back(
                {name + "_" + (n < 0 ? "minus" + std::to_string(-n) : std::to_string(n)), m.code,
                 n});
    }
    return variants;
}

struct Size {
    int width, height;
};

constexpr Size kSizes[] = {{1, 1},  {1, 29}, {29, 1},  {2, 9},  {3, 5},    {5, 3},
                           {6, 13}, {14, 2}, {17, 31}, {64, 3}, {200, 61}, {1500, 23}};

// One pool of each size for the whole program, as a program has one.
const std::vector<std::unique_ptr<parallel::ThreadPool>>& Pools() {
    static const auto pools = [] {
        std::vector<std::unique_ptr<parallel::ThreadPool>> made;
        for (const int threads : {1, 2, 3, 7, parallel::MachineThreads()})
            made.push_back(std::make_unique<parallel::ThreadPool>(threads));
        return made;
    }();
    return pools;
}

WorkImage Rendered(const Variant& variant, parallel::ThreadPool* pool, WorkImage image) {
    const halftone::ThreadPoolScope poolScope(pool);
    const pipeline::MethodInfo& method = *pipeline::FindMethod(variant.code);
    EXPECT_EQ(pipeline::ApplyMethod(method, variant.levelCount, testing_support::OutputFor(method),
                                    image.data(), image.width, image.height),
              pipeline::Applied::kRan);
    return image;
}

class ThreadCountIdentityTest : public ::testing::TestWithParam<Variant> {};

TEST_P(ThreadCountIdentityTest, GivesTheSameBytesOnAnyNumberOfThreads) {
    const Variant& variant = GetParam();
    for (const Size& size : kSizes) {
        const std::uint32_t seed = static_cast<std::uint32_t>(size.width * 7919 + size.height);
        const WorkImage inputs[] = {testing_support::RandomBytes(size.width, size.height, seed),
                                    testing_support::Awkward(size.width, size.height, seed)};
        for (const WorkImage& input : inputs) {
            const WorkImage alone = Rendered(variant, nullptr, input);
            for (const auto& pool : Pools()) {
                SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) +
                             " on " + std::to_string(pool->Threads()) + " threads");
                ASSERT_EQ(Rendered(variant, pool.get(), input).bytes, alone.bytes);
            }
        }
    }
}

// Two larger pictures, for every method at one level count, on 7 threads and on the machine's:
// one tall enough for the diffusion's ring of error rows to come round many times while rows
// further down are at work; and rows wide enough for as many groups of rows at work side by side
// as the wavefront lets (narrower ones leave room for two or three).
TEST(ThreadCountIdentityLargeTest, GivesTheSameBytesWhileTheErrorRowsComeRound) {
    const WorkImage inputs[] = {testing_support::Awkward(601, 1800, 3),  // 4.3 MB per plane
                                testing_support::Awkward(4101, 75, 5)};
    for (const WorkImage& input : inputs)
        for (const pipeline::MethodInfo& m : pipeline::Methods()) {
            const Variant variant{std::string(m.function), m.code, 4};
            const WorkImage alone = Rendered(variant, nullptr, input);
            for (const std::size_t pool : {std::size_t{3}, std::size_t{4}}) {
                SCOPED_TRACE(std::string(m.function) + ", " + std::to_string(input.width) + " x " +
                             std::to_string(input.height) + " on " +
                             std::to_string(Pools()[pool]->Threads()) + " threads");
                ASSERT_EQ(Rendered(variant, Pools()[pool].get(), input).bytes, alone.bytes);
            }
        }
}

// The gray pass shares its rows out the same way.
TEST(ThreadCountIdentityGrayTest, GivesTheSameBytesOnAnyNumberOfThreads) {
    for (const Size& size : kSizes) {
        const WorkImage input = testing_support::RandomBytes(size.width, size.height, 17);
        WorkImage alone = input;
        pipeline::ToGray(alone.data(), alone.width, alone.height);
        for (const auto& pool : Pools()) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + " on " +
                         std::to_string(pool->Threads()) + " threads");
            WorkImage grayed = input;
            {
                const halftone::ThreadPoolScope poolScope(pool.get());
                pipeline::ToGray(grayed.data(), grayed.width, grayed.height);
            }
            ASSERT_EQ(grayed.bytes, alone.bytes);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMethod, ThreadCountIdentityTest, ::testing::ValuesIn(Variants()),
                         [](const ::testing::TestParamInfo<Variant>& info) {
                             return info.param.name;
                         });

}  // namespace
