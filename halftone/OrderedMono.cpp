// Threshold-matrix halftoning to black and white.
#include "halftone/Halftone.h"
#include "halftone/ThresholdTables.h"

namespace halftone {
namespace {

// Pixels per block: a multiple of every matrix size, so one row of thresholds serves each block.
constexpr int kBlock = 48;

template <int N>
[[gnu::always_inline]] inline void OrderedMono(std::uint8_t* work, std::int32_t width,
                                               std::int32_t height,
                                               const std::int32_t (&table)[N][N]) {
    static_assert(kBlock % N == 0);
    if (width <= 0 || height <= 0) return;
    std::uint8_t* p = work;
    for (std::int32_t y = 0; y < height; ++y) {
        // (b + g + r) / 3 >= t exactly when b + g + r >= 3t, which needs no division.
        std::int32_t limit[kBlock];
        for (int i = 0; i < kBlock; ++i) limit[i] = 3 * table[i % N][y % N];
        std::int32_t x = 0;
        for (; x + kBlock <= width; x += kBlock, p += 3 * kBlock)
            for (int i = 0; i < kBlock; ++i) {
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

}  // namespace

// The inner loop vectorises well with AVX2's byte shuffles; the clone is picked at load time
// and gives the same bytes as the baseline one.
#define QUENBY_VECTOR_CLONES [[gnu::target_clones("avx2", "default")]]

QUENBY_VECTOR_CLONES void OrderedMono2x2(std::uint8_t* work, std::int32_t width,
                                         std::int32_t height) {
    OrderedMono(work, width, height, kThreshold2x2);
}
QUENBY_VECTOR_CLONES void OrderedMono3x3(std::uint8_t* work, std::int32_t width,
                                         std::int32_t height) {
    OrderedMono(work, width, height, kThreshold3x3);
}
QUENBY_VECTOR_CLONES void OrderedMono4x4(std::uint8_t* work, std::int32_t width,
                                         std::int32_t height) {
    OrderedMono(work, width, height, kThreshold4x4);
}
QUENBY_VECTOR_CLONES void OrderedMono8x8(std::uint8_t* work, std::int32_t width,
                                         std::int32_t height) {
    OrderedMono(work, width, height, kThreshold8x8);
}
QUENBY_VECTOR_CLONES void OrderedMono16x16(std::uint8_t* work, std::int32_t width,
                                           std::int32_t height) {
    OrderedMono(work, width, height, kThreshold16x16);
}

}  // namespace halftone
