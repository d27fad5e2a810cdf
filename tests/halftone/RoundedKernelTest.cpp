// The per-share kernel as data: the floor share for any denominator, filters whose denominator is
// no power of two run through the tuned rows against a plain loop, and a colour quantiser that
// decides the whole pixel at once taking the same rows, ring and wavefront as the per-channel one.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "halftone/DiffusionFilters.h"
#include "halftone/DiffusionStream.h"
#include "halftone/Halftone.h"
#include "halftone/Quantizers.h"
#include "halftone/RoundedKernel.h"
#include "halftone/Threads.h"
#include "halftone/WideVectors.h"
#include "parallel/ThreadPool.h"
#include "tests/support/IdentityContents.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::WorkImage;

std::int64_t PlainFloor(std::int64_t a, std::int64_t d) {
    const std::int64_t q = a / d;
    return q * d > a ? q - 1 : q;
}

// Errors around every multiple of the denominator near zero, and the ends of the range.
template <std::int32_t k, std::int32_t kD>
void ExpectFloorShare() {
    std::vector<std::int32_t> errors = {-(1 << 30), -(1 << 30) + 1, (1 << 30) - 1, 1 << 30};
    for (std::int32_t e = -5 * kD - 3; e <= 5 * kD + 3; ++e) errors.push_back(e);
    for (std::int32_t e : errors)
        ASSERT_EQ((halftone::FloorShare<k, kD>(e)), PlainFloor(std::int64_t{e} * k, kD))
            << "floor(" << e << " × " << k << " / " << kD << ")";
}

TEST(FloorShareTest, IsTheFloorForAnyDenominator) {
    // Powers of two with odd and even weights, and denominators that are none: odd, even, prime.
    ExpectFloorShare<1, 1>();
    ExpectFloorShare<5, 32>();
    ExpectFloorShare<4, 32>();
    ExpectFloorShare<7, 16>();
    ExpectFloorShare<1, 3>();
    ExpectFloorShare<2, 3>();
    ExpectFloorShare<7, 48>();
    ExpectFloorShare<6, 48>();
    ExpectFloorShare<8, 42>();
    ExpectFloorShare<5, 42>();
    ExpectFloorShare<3, 7>();
    ExpectFloorShare<48, 48>();
}

// Filters whose denominators are not powers of two, run through the per-share floor rows: the
// Jarvis-Judice-Ninke taps (/48), reaching two rows down and two columns either side, and a test
// filter with a single row below.
constexpr const auto& kWide48 = halftone::kJarvisJudiceNinke;
//        x    1
//   1    1          (/3)
constexpr halftone::Filter<3> kThirds{{{1, 0, 1}, {-1, 1, 1}, {0, 1, 1}}, 3};
static_assert(kWide48.Sum() == 48 && kWide48.LandsAhead() && kThirds.LandsAhead());

// The per-share rules as plain loops: every share floor(error × weight / denominator), added to
// its target with its edge test; one value per channel (or the mean, for black and white).
template <std::size_t N>
void PlainDiffuse(const halftone::Filter<N>& filter, WorkImage& image, int levelCount) {
    const int w = image.width, h = image.height, planes = levelCount == 0 ? 1 : 3;
    const int step = levelCount == 0 ? 0 : 256 / levelCount;
    std::vector<std::int64_t> entries(static_cast<std::size_t>(w) * h * planes, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = image.data() + 3 * (static_cast<std::size_t>(y) * w + x);
            for (int c = 0; c < planes; ++c) {
                const std::int64_t in = planes == 1 ? (p[0] + p[1] + p[2]) / 3 : p[c];
                const std::int64_t value =
                    in + entries[(static_cast<std::size_t>(y) * w + x) * planes + c];
                std::int64_t output = 0;
                if (planes == 1) {
                    output = value >= 128 ? 255 : 0;
                    p[0] = p[1] = p[2] = static_cast<std::uint8_t>(output);
                } else {
                    std::int64_t level = value / step;
                    level = level < 0 ? 0 : level > levelCount ? levelCount : level;
                    output = level * step > 255 ? 255 : level * step;
                    p[c] = static_cast<std::uint8_t>(output);
                }
                const std::int64_t error = value - output;
                for (const halftone::Tap& t : filter.taps) {
                    const int tx = x + t.dx, ty = y + t.dy;
                    if (tx < 0 || tx >= w || ty >= h) continue;
                    entries[(static_cast<std::size_t>(ty) * w + tx) * planes + c] +=
                        PlainFloor(error * t.weight, filter.denominator);
                }
            }
        }
}

// The pool sizes the rows run on: none (one thread, top to bottom) and a wavefront of 4.
struct PoolScope {
    explicit PoolScope(int threads)
        : pool(threads > 1 ? std::make_unique<parallel::ThreadPool>(threads) : nullptr),
          scope(pool.get()) {}
    std::unique_ptr<parallel::ThreadPool> pool;
    halftone::ThisThreadPoolScope scope;
};

struct Size {
    int width, height;
};
// One pixel, one column and one row, fewer columns and rows than the filters reach, and sizes
// that leave part spans and part bands.
constexpr Size kSizes[] = {{1, 1}, {1, 7}, {9, 1}, {2, 3}, {3, 2}, {67, 41}, {150, 19}};
constexpr int kBandRows = 5;

// Whole and streamed in bands, on one thread and on four, on both vector copies: the bytes of
// the plain loop, black and white (levelCount 0) and per channel.
template <const auto& kFilter>
void ExpectPlainBytes(int levelCount) {
    using Kernel = halftone::RoundedKernel<kFilter>;
    const bool wide = halftone::WideVectors();
    for (bool useWide : {false, true})
        for (int threads : {1, 4})
            for (const Size size : kSizes)
                for (const auto& content : testing_support::kIdentityContents) {
                    const std::string what =
                        std::string(content.name) + " " + std::to_string(size.width) + "×" +
                        std::to_string(size.height) + (useWide ? " wide" : " plain");
                    halftone::UseWideVectors(useWide);
                    PoolScope scope(threads);
                    WorkImage expected = content.make(size.width, size.height);
                    WorkImage whole = expected, banded = expected;
                    PlainDiffuse(kFilter, expected, levelCount);
                    const auto done = levelCount == 0
                                          ? Kernel::Mono(whole.data(), size.width, size.height,
                                                         halftone::SystemPlanes())
                                          : Kernel::RgbN(whole.data(), size.width, size.height,
                                                         levelCount, halftone::SystemPlanes());
                    ASSERT_EQ(done, halftone::Diffusion::kDone);
                    const auto stream =
                        levelCount == 0
                            ? Kernel::StreamMono(size.width, size.height, kBandRows)
                            : Kernel::StreamRgbN(size.width, size.height, levelCount, kBandRows);
                    ASSERT_NE(stream, nullptr);
                    for (int y = 0; y < size.height; y += kBandRows)
                        stream->Rows(banded.data() + 3 * static_cast<std::size_t>(y) * size.width,
                                     size.height - y < kBandRows ? size.height - y : kBandRows);
                    EXPECT_EQ(whole.bytes, expected.bytes) << what << ", whole";
                    EXPECT_EQ(banded.bytes, expected.bytes) << what << ", in bands";
                }
    halftone::UseWideVectors(wide);
}

TEST(RoundedKernelThreadTest, AnyDenominatorGivesThePlainLoopsBytes) {
    for (int levelCount : {0, 2, 7}) {
        SCOPED_TRACE("level count " + std::to_string(levelCount));
        ExpectPlainBytes<kWide48>(levelCount);
        ExpectPlainBytes<kThirds>(levelCount);
    }
}

// A colour quantiser that makes one decision per pixel, the index of a colour in a palette of
// every combination of levels, and takes all three bytes from that colour: the per-channel rule
// in the form a palette rule takes.
template <const auto& kFilter>
class LevelPalette {
public:
    explicit LevelPalette(int levelCount) : m_count(levelCount), m_step(256 / levelCount) {
        for (int r = 0; r <= m_count; ++r)
            for (int g = 0; g <= m_count; ++g)
                for (int b = 0; b <= m_count; ++b) m_colours.push_back({Byte(b), Byte(g), Byte(r)});
    }

    halftone::QuantizedPixel Pixel(const std::int64_t (&ahead)[3],
                                   const std::int64_t (&right)[3]) const {
        std::int64_t values[3];
        for (int c = 0; c < 3; ++c) values[c] = ahead[c] + right[c];
        const std::size_t index =
            Level(values[0]) +
            (m_count + 1) * (Level(values[1]) + (m_count + 1) * Level(values[2]));
        const std::array<std::int32_t, 3>& colour = m_colours[index];
        return {{halftone::QuantizedAs<kFilter>(values[0], colour[0]),
                 halftone::QuantizedAs<kFilter>(values[1], colour[1]),
                 halftone::QuantizedAs<kFilter>(values[2], colour[2])}};
    }

private:
    std::int32_t Byte(int level) const { return level * m_step > 255 ? 255 : level * m_step; }

    std::size_t Level(std::int64_t value) const {
        const std::int64_t level = value / m_step;
        return static_cast<std::size_t>(level < 0 ? 0 : level > m_count ? m_count : level);
    }

    int m_count, m_step;
    std::vector<std::array<std::int32_t, 3>> m_colours;
};

static_assert(halftone::PixelQuantizer<LevelPalette<halftone::kSierra>>);

template <const auto& kFilter>
void ExpectJointGivesPerChannel(halftone::Diffusion (*method)(std::uint8_t*, std::int32_t,
                                                              std::int32_t, std::int32_t,
                                                              halftone::PlaneAllocator&)) {
    using Kernel = halftone::RoundedKernel<kFilter>;
    for (int levelCount : {1, 2, 6, 7, 16})
        for (int threads : {1, 4})
            for (const Size size : kSizes)
                for (const auto& content : testing_support::kIdentityContents) {
                    const std::string what =
                        std::string(content.name) + " " + std::to_string(size.width) + "×" +
                        std::to_string(size.height) + ", " + std::to_string(levelCount) +
                        " levels, " + std::to_string(threads) + " threads";
                    PoolScope scope(threads);
                    const LevelPalette<kFilter> palette(levelCount);
                    WorkImage expected = content.make(size.width, size.height);
                    WorkImage whole = expected, banded = expected;
                    ASSERT_EQ(method(expected.data(), size.width, size.height, levelCount,
                                     halftone::SystemPlanes()),
                              halftone::Diffusion::kDone);
                    ASSERT_EQ(Kernel::Colour(whole.data(), size.width, size.height,
                                             halftone::SystemPlanes(), palette),
                              halftone::Diffusion::kDone);
                    const auto stream =
                        Kernel::StreamColour(size.width, size.height, kBandRows, palette);
                    ASSERT_NE(stream, nullptr);
                    for (int y = 0; y < size.height; y += kBandRows)
                        stream->Rows(banded.data() + 3 * static_cast<std::size_t>(y) * size.width,
                                     size.height - y < kBandRows ? size.height - y : kBandRows);
                    EXPECT_EQ(whole.bytes, expected.bytes) << what << ", whole";
                    EXPECT_EQ(banded.bytes, expected.bytes) << what << ", in bands";
                }
}

TEST(RoundedKernelThreadTest, AJointQuantizerTakesTheSameRows) {
    ExpectJointGivesPerChannel<halftone::kSierra>(halftone::SierraRgbN);
    ExpectJointGivesPerChannel<halftone::kFloydSteinberg>(halftone::FloydSteinbergRgbN);
}

}  // namespace
