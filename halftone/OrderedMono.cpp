// Threshold-matrix and blue-noise-mask halftoning to black and white.
#include <cstddef>

#include "halftone/BlueNoiseMask.h"
#include "halftone/Halftone.h"
#include "halftone/RowBands.h"
#include "halftone/ThresholdTables.h"

namespace halftone {
namespace {

// Pixels per block: a multiple of every matrix size, so one row of thresholds serves each block.
constexpr int kBlock = 48;

// Rows first..end − 1, in blocks of kBlockSize pixels; threshold(i, y) is the threshold of the
// pixel i of a block on row y.
template <int kBlockSize, typename Threshold>
[[gnu::always_inline]] inline void ThresholdMonoRows(std::uint8_t* work, std::int32_t width,
                                                     std::int32_t first, std::int32_t end,
                                                     Threshold threshold) {
    std::uint8_t* p = work + 3 * static_cast<std::ptrdiff_t>(width) * first;
    for (std::int32_t y = first; y < end; ++y) {
        // (b + g + r) / 3 >= t exactly when b + g + r >= 3t, which needs no division.
        std::int32_t limit[kBlockSize];
        for (int i = 0; i < kBlockSize; ++i) limit[i] = 3 * threshold(i, y);
        std::int32_t x = 0;
        for (; x + kBlockSize <= width; x += kBlockSize, p += 3 * kBlockSize)
            for (int i = 0; i < kBlockSize; ++i) {
                std::uint8_t* q = p + 3 * i;
                const std::uint8_t v = q[0] + q[1] + q[2] >= limit[i] ? 255 : 0;
                q[0] = q[1] = q[2] = v;
            }
        for (int i = 0; x < width; ++x, ++i, p += 3) {
            const std::uint8_t v = p[0] + p[1] + p[2] >= limit[i] ? 255 : 0;
            p[0] = p[1] = p[2] = v;
        }
    }
}

template <int N>
[[gnu::always_inline]] inline void OrderedMonoRows(std::uint8_t* work, std::int32_t width,
                                                   std::int32_t first, std::int32_t end,
                                                   const std::int32_t (&table)[N][N]) {
    static_assert(kBlock % N == 0);
    ThresholdMonoRows<kBlock>(work, width, first, end,
                              [&](int i, std::int32_t y) { return table[i % N][y % N]; });
}

// The inner loop vectorises well with AVX2's byte shuffles; the clone is picked at load time
// and gives the same bytes as the baseline one. The clones are of the functions that run a band
// of rows, since those are what the threads call. ThreadSanitizer instruments the clone picker,
// which runs before it is set up, so its builds keep the baseline only.
#if defined(__SANITIZE_THREAD__)
#define QUENBY_VECTOR_CLONES
#else
#define QUENBY_VECTOR_CLONES [[gnu::target_clones("avx2", "default")]]
#endif

QUENBY_VECTOR_CLONES void Rows2x2(std::uint8_t* work, std::int32_t width, std::int32_t first,
                                  std::int32_t end) {
    OrderedMonoRows(work, width, first, end, kThreshold2x2);
}
QUENBY_VECTOR_CLONES void Rows3x3(std::uint8_t* work, std::int32_t width, std::int32_t first,
                                  std::int32_t end) {
    OrderedMonoRows(work, width, first, end, kThreshold3x3);
}
QUENBY_VECTOR_CLONES void Rows4x4(std::uint8_t* work, std::int32_t width, std::int32_t first,
                                  std::int32_t end) {
    OrderedMonoRows(work, width, first, end, kThreshold4x4);
}
QUENBY_VECTOR_CLONES void Rows8x8(std::uint8_t* work, std::int32_t width, std::int32_t first,
                                  std::int32_t end) {
    OrderedMonoRows(work, width, first, end, kThreshold8x8);
}
QUENBY_VECTOR_CLONES void Rows16x16(std::uint8_t* work, std::int32_t width, std::int32_t first,
                                    std::int32_t end) {
    OrderedMonoRows(work, width, first, end, kThreshold16x16);
}
// A block is one row of the mask.
QUENBY_VECTOR_CLONES void RowsBlueNoise(std::uint8_t* work, std::int32_t width, std::int32_t first,
                                        std::int32_t end) {
    ThresholdMonoRows<kBlueNoiseSize>(work, width, first, end, [](int x, std::int32_t y) {
        return BlueNoiseThreshold(kBlueNoise64x64[kBlueNoiseSize * (y % kBlueNoiseSize) + x]);
    });
}

void OrderedMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                 void (*rows)(std::uint8_t*, std::int32_t, std::int32_t, std::int32_t)) {
    if (width <= 0 || height <= 0) return;
    ForRowBands(height,
                [&](std::int32_t first, std::int32_t end) { rows(work, width, first, end); });
}

}  // namespace

void OrderedMono2x2(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    OrderedMono(work, width, height, Rows2x2);
}
void OrderedMono3x3(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    OrderedMono(work, width, height, Rows3x3);
}
void OrderedMono4x4(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    OrderedMono(work, width, height, Rows4x4);
}
void OrderedMono8x8(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    OrderedMono(work, width, height, Rows8x8);
}
void OrderedMono16x16(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    OrderedMono(work, width, height, Rows16x16);
}

void BlueNoiseMono(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    OrderedMono(work, width, height, RowsBlueNoise);
}

}  // namespace halftone
