// The tone response: each level's mean as a direct run of the method on its flat patch gives it,
// whatever the thread count, and the TSV that carries it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "parallel/ThreadPool.h"
#include "quality/ToneResponse.h"
#include "report/ToneTable.h"

namespace {

// Patches smaller than the tool's: every method of the table runs 3 × 256 of them here.
constexpr std::int32_t kPatch = 48;

double DirectMean(int code, int level, std::int32_t levels) {
    const int n = kPatch;
    std::vector<std::uint8_t> patch(static_cast<std::size_t>(n) * n * 3,
                                    static_cast<std::uint8_t>(level));
    EXPECT_EQ(pipeline::Applied::kRan,
              pipeline::ApplyMethod(*pipeline::FindMethod(code), levels, patch.data(), n, n));
    double sum = 0;
    for (std::size_t i = 0; i < patch.size(); i += 3)
        sum += 0.114 * patch[i] + 0.587 * patch[i + 1] + 0.299 * patch[i + 2];
    return sum / (static_cast<double>(n) * n);
}

TEST(ToneResponse, EveryMethodsMeansAreItsOwnOnFlatPatchesOnAnyThreads) {
    parallel::ThreadPool four(4);
    const std::int32_t levels = 5;
    for (const pipeline::MethodInfo& method : pipeline::Methods()) {
        SCOPED_TRACE(method.name);
        if (method.NeedsPalette()) {  // a tone response of no palette is none
            EXPECT_FALSE(quality::MeasureToneResponse(method.code, levels, nullptr, kPatch));
            continue;
        }
        const auto alone = quality::MeasureToneResponse(method.code, levels, nullptr, kPatch);
        const auto shared = quality::MeasureToneResponse(method.code, levels, &four, kPatch);
        ASSERT_TRUE(alone && shared);
        EXPECT_EQ(alone->mean, shared->mean);
        for (int level : {0, 1, 77, 128, 254, 255})
            EXPECT_NEAR(DirectMean(method.code, level, levels), alone->mean[level], 1e-9) << level;
    }
    EXPECT_FALSE(quality::MeasureToneResponse(7, levels, nullptr));
}

TEST(ToneResponse, TsvHasALevelColumnAndOneColumnPerMethod) {
    report::ToneColumn a{"fs", {}}, b{"sierra", {}};
    a.response.mean[0] = 0.25;
    a.response.mean[255] = 254.0004;
    b.response.mean[1] = 1.0625;
    const std::string tsv = report::ToneTsv({a, b});
    EXPECT_EQ(0u, tsv.rfind("level\tfs\tsierra\n0\t0.250\t0.000\n1\t0.000\t1.062\n2\t", 0));
    const std::string last = "\n255\t254.000\t0.000\n";
    EXPECT_EQ(tsv.size() - last.size(), tsv.rfind(last));
    EXPECT_EQ(257, std::count(tsv.begin(), tsv.end(), '\n'));
}

}  // namespace
