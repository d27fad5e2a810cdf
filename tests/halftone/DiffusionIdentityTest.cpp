// The tuned diffusion loops against the plain ones kept in tests/halftone/reference: every
// diffusion method of the table, every level count of interest, over pictures whose sizes hit each
// edge case of the loops (one column, one row, fewer columns or rows than a filter reaches) and
// whose contents drive the errors to both ends. Byte for byte, with the row steps on the
// processor's widest vectors and on the plain ones. The per-share methods' plain loop takes its
// taps from the row, so a new per-share kernel is tested here as soon as its row is in the table.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "halftone/WideVectors.h"
#include "pipeline/MethodCodes.h"
#include "tests/halftone/reference/ReferenceDiffusion.h"
#include "tests/support/IdentityContents.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::WorkImage;

// A diffusion method of the table, with a level count where it takes one: the tuned code through
// its row, against the plain loop its row's data calls for.
struct Pair {
    std::string name;
    const pipeline::MethodInfo* method = nullptr;
    std::int32_t levelCount = 0;

    void Run(bool useTuned, WorkImage& image) const {
        if (useTuned) {
            ASSERT_EQ(
                pipeline::ApplyMethod(*method, levelCount, image.data(), image.width, image.height),
                pipeline::Applied::kRan);
            return;
        }
        const bool blackAndWhite = method->output == pipeline::OutputKind::kBlackAndWhite;
        const halftone::FilterTaps& filter = method->filter;
        if (method->shares == pipeline::ShareRule::kRounded)
            reference::RoundedShares(filter.taps, filter.denominator, blackAndWhite, levelCount,
                                     image.data(), image.width, image.height);
        else if (blackAndWhite)  // every other diffusion method shares as Floyd–Steinberg scaled
            reference::FloydSteinbergMono(image.data(), image.width, image.height);
        else
            reference::FloydSteinbergScaled(method->channelValues(levelCount), image.data(),
                                            image.width, image.height);
    }
};

// Failure messages name the pair rather than dump its bytes.
void PrintTo(const Pair& pair, std::ostream* os) {
    *os << pair.name;
}

std::vector<Pair> Pairs() {
    // Powers of two and others; top levels below 255 (6, 7, 100, 129, 200, 254), where errors grow
    // over bright areas; the steps 256 and 1; and counts outside 1..256.
    const std::int32_t kCounts[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 100, 129, 200, 254, 255, 256, 257};
    std::vector<Pair> pairs;
    for (const pipeline::MethodInfo& method : pipeline::Methods()) {
        // The error-conserving and the palette methods have identity tests of their own.
        if (!method.Diffuses() || method.shares == pipeline::ShareRule::kConserving ||
            method.NeedsPalette())
            continue;
        const std::string name(method.function);
        if (!method.TakesLevelCount()) {
            pairs.push_back({name, &method});
            continue;
        }
        for (std::int32_t n : kCounts) {
            const std::string count = n < 0 ? "minus" + std::to_string(-n) : std::to_string(n);
            pairs.push_back({name + "_" + count, &method, n});
        }
    }
    return pairs;
}

struct Size {
    int width, height;
};

// One pixel, one column, one row, fewer columns or rows than the Sierra filter reaches (1 and 2),
// just enough (3 to 5), and larger ones with odd and even widths.
constexpr Size kSizes[] = {{1, 1}, {1, 7}, {7, 1}, {2, 2},   {2, 9},  {9, 2},
                           {3, 5}, {5, 3}, {4, 6}, {17, 13}, {64, 3}, {200, 150}};

using testing_support::kIdentityContents;

// The first byte where two renderings differ, for the failure message.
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

// Runs the tuned method on both copies of its row steps (see WideVectors.h); only one where the
// processor has no AVX2.
class VectorWidths {
public:
    ~VectorWidths() { halftone::UseWideVectors(true); }

    template <typename Check>
    void Each(const Check& check) const {
        for (const bool wide : {true, false}) {
            halftone::UseWideVectors(wide);
            SCOPED_TRACE(halftone::WideVectors() ? "wide vectors" : "plain vectors");
            check();
        }
    }
};

class DiffusionIdentityTest : public ::testing::TestWithParam<Pair> {};

TEST_P(DiffusionIdentityTest, GivesTheReferenceBytes) {
    const Pair& pair = GetParam();
    for (const auto& content : kIdentityContents)
        for (const Size& size : kSizes) {
            SCOPED_TRACE(std::string(content.name) + ", " + std::to_string(size.width) + " x " +
                         std::to_string(size.height));
            const WorkImage input = content.make(size.width, size.height);
            WorkImage expected = input;
            pair.Run(false, expected);
            VectorWidths().Each([&] {
                WorkImage tuned = input;
                pair.Run(true, tuned);
                ASSERT_EQ(FirstDifference(tuned, expected), "");
            });
        }
}

// The error rows are a ring of a few rows that comes round again and again over a tall picture,
// so here one larger picture, its rows a width no power of two divides, for every fixed method and
// one count of each N-level method.
TEST(DiffusionIdentityLargeTest, GivesTheReferenceBytesWhileTheErrorRowsComeRound) {
    const WorkImage input = testing_support::Awkward(1001, 1700, 11);
    for (const Pair& pair : Pairs()) {
        if (pair.method->TakesLevelCount() && pair.levelCount != 4) continue;
        SCOPED_TRACE(pair.name);
        WorkImage expected = input;
        pair.Run(false, expected);
        VectorWidths().Each([&] {
            WorkImage tuned = input;
            pair.Run(true, tuned);
            ASSERT_EQ(FirstDifference(tuned, expected), "");
        });
    }
}

INSTANTIATE_TEST_SUITE_P(EveryMethod, DiffusionIdentityTest, ::testing::ValuesIn(Pairs()),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                             return info.param.name;
                         });

}  // namespace
