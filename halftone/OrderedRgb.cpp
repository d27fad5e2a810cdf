// Threshold halftoning of each colour channel on its own, with the 16×16 matrix or the 64×64
// blue-noise mask.
#include <cstddef>
#include <cstdint>

#include "halftone/BlueNoiseMask.h"
#include "halftone/Halftone.h"
#include "halftone/RowBands.h"
#include "halftone/ThresholdTables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define QUENBY_VECTOR_ORDERED_RGB 1
#endif

namespace halftone {
namespace {

// Every one of the seven rules has one shape: with d the pixel's share of its threshold, a
// channel value c becomes q = (c + d) / divisor, truncated and held within 0..top, written as
// q × outputStep cut to 255. (The 2-level rule, c > t, is c + (255 − t) ≥ 256: d = 255 − t,
// divisor 256, top 1, output step 255.) The sum c + d lies in -2..510.
constexpr std::int32_t kSumLow = -2;
constexpr std::int32_t kSumHigh = 510;

struct SumRule {
    std::int32_t divisor, top, outputStep;

    std::int32_t operator()(std::int32_t sum) const {
        std::int32_t q = sum / divisor;  // truncates toward zero, so -2 and -1 give 0
        if (q < 0) q = 0;
        if (q > top) q = top;
        const std::int32_t v = q * outputStep;
        return v > 255 ? 255 : v;
    }
};

// The same rule in 16-bit lanes, sixteen pixels (48 bytes) a step: the sum is taken with d + 2,
// so that it is never negative, less 2 with the cut at 0, which changes no quotient after the
// hold at 0; the division is a multiplication by a magic number; the cut to 255 is the packing.
// It is used only where that gives the rule's value for every sum, which the constructor checks.
struct VectorRule {
    bool exact = false;
    std::uint16_t magic = 0;  // q = ((u << 7) × magic) >> 16 >> shift = u × magic >> (9 + shift)
    int shift = 0;

    explicit VectorRule(const SumRule& rule) {
        for (shift = 0; shift < 16; ++shift) {
            const std::uint32_t m = ((std::uint32_t{1} << (9 + shift)) + rule.divisor - 1) /
                                    static_cast<std::uint32_t>(rule.divisor);
            if (m > 0xFFFF) break;
            magic = static_cast<std::uint16_t>(m);
            exact = GivesTheRule(rule);
            if (exact) return;
        }
    }

    std::int32_t Lane(const SumRule& rule, std::int32_t sum) const {
        const std::uint32_t u = sum < 0 ? 0u : static_cast<std::uint32_t>(sum);
        std::uint32_t q = (((u << 7) * magic) >> 16) >> shift;
        if (q > static_cast<std::uint32_t>(rule.top)) q = static_cast<std::uint32_t>(rule.top);
        const std::uint32_t v = q * static_cast<std::uint32_t>(rule.outputStep);
        return v > 255 ? 255 : static_cast<std::int32_t>(v);
    }

    bool GivesTheRule(const SumRule& rule) const {
        for (std::int32_t sum = kSumLow; sum <= kSumHigh; ++sum)
            if (Lane(rule, sum) != rule(sum)) return false;
        return true;
    }
};

#if QUENBY_VECTOR_ORDERED_RGB

// Sixteen pixels from p on; share holds d + 2 for each of their 48 bytes.
inline void SixteenPixels(std::uint8_t* p, const __m128i (&share)[6], const VectorRule& vector,
                          __m128i top, __m128i outputStep) {
    const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
    const __m128i magic = _mm_set1_epi16(static_cast<short>(vector.magic));
    const __m128i shift = _mm_cvtsi32_si128(vector.shift);
    auto lanes = [&](__m128i c, const __m128i& d) {
        const __m128i u = _mm_subs_epu16(_mm_add_epi16(c, d), two);
        __m128i q = _mm_srl_epi16(_mm_mulhi_epu16(_mm_slli_epi16(u, 7), magic), shift);
        q = _mm_min_epi16(q, top);
        return _mm_mullo_epi16(q, outputStep);
    };
    for (int k = 0; k < 3; ++k) {
        __m128i* at = reinterpret_cast<__m128i*>(p + 16 * k);
        const __m128i bytes = _mm_loadu_si128(at);
        const __m128i low = lanes(_mm_unpacklo_epi8(bytes, zero), share[2 * k]);
        const __m128i high = lanes(_mm_unpackhi_epi8(bytes, zero), share[2 * k + 1]);
        _mm_storeu_si128(at, _mm_packus_epi16(low, high));
    }
}

#endif

// What OrderedRgbBySum hands each band of rows: the rule, its table and its vector form.
struct SumTables {
    SumRule rule;
    VectorRule vector;
    std::uint8_t outputOf[kSumHigh - kSumLow + 1];  // rule(s) at s − kSumLow

    explicit SumTables(const SumRule& r) : rule(r), vector(r) {
        for (std::int32_t s = kSumLow; s <= kSumHigh; ++s)
            outputOf[s - kSumLow] = static_cast<std::uint8_t>(rule(s));
    }
};

// The tiles: the threshold of the pixel (x, y), x within the tile's width, a multiple of 16.
struct Matrix16x16 {
    static constexpr int kWidth = 16;
    static std::int32_t At(int x, std::int32_t y) { return kThreshold16x16[x][y % 16]; }
};
struct BlueNoiseTile {
    static constexpr int kWidth = kBlueNoiseSize;
    static std::int32_t At(int x, std::int32_t y) {
        return BlueNoiseThreshold(kBlueNoise64x64[kBlueNoiseSize * (y % kBlueNoiseSize) + x]);
    }
};

// Rows first..end − 1. The tables come by value: as a local copy the compiler knows that the
// byte stores leave them alone.
template <typename Tile, typename Share>
void OrderedRgbRows(std::uint8_t* work, std::int32_t width, std::int32_t first, std::int32_t end,
                    Share share, const SumTables tables) {
    constexpr int kWidth = Tile::kWidth;
    static_assert(kWidth % 16 == 0);
    std::uint8_t* p = work + 3 * static_cast<std::ptrdiff_t>(width) * first;
    for (std::int32_t y = first; y < end; ++y) {
        int biasedShare[kWidth];  // d − kSumLow for each x mod kWidth on this row
        for (int k = 0; k < kWidth; ++k) biasedShare[k] = share(Tile::At(k, y)) - kSumLow;
        std::int32_t x = 0;
#if QUENBY_VECTOR_ORDERED_RGB
        if (tables.vector.exact) {
            // The 48 bytes of sixteen pixels take their pixel's share: byte i that of pixel i / 3.
            constexpr int kGroups = kWidth / 16;
            alignas(16) std::int16_t lanes[48 * kGroups];
            for (int i = 0; i < 48 * kGroups; ++i)
                lanes[i] = static_cast<std::int16_t>(biasedShare[i / 3]);
            __m128i shares[kGroups][6];
            for (int g = 0; g < kGroups; ++g)
                for (int k = 0; k < 6; ++k)
                    shares[g][k] =
                        _mm_load_si128(reinterpret_cast<const __m128i*>(lanes + 48 * g + 8 * k));
            const __m128i top = _mm_set1_epi16(static_cast<short>(tables.rule.top));
            const __m128i outputStep = _mm_set1_epi16(static_cast<short>(tables.rule.outputStep));
            for (; x + 16 <= width; x += 16, p += 48)
                SixteenPixels(p, shares[(x / 16) % kGroups], tables.vector, top, outputStep);
        }
#endif
        for (; x < width; ++x, p += 3) {
            const int d = biasedShare[x % kWidth];
            p[0] = tables.outputOf[p[0] + d];
            p[1] = tables.outputOf[p[1] + d];
            p[2] = tables.outputOf[p[2] + d];
        }
    }
}

// share(t) gives d for a threshold t of the tile.
template <typename Tile = Matrix16x16, typename Share>
void OrderedRgbBySum(std::uint8_t* work, std::int32_t width, std::int32_t height, Share share,
                     const SumRule& rule) {
    if (width <= 0 || height <= 0) return;
    // Filled once per call, by the rule itself, for the pixels the vector steps leave.
    const SumTables tables(rule);
    ForRowBands(height, [&](std::int32_t first, std::int32_t end) {
        OrderedRgbRows<Tile>(work, width, first, end, share, tables);
    });
}

// The fixed level counts: d = t / D + Offset, q = (c + d) / S held within 0..K, written as q × S.
template <std::int32_t D, std::int32_t Offset, std::int32_t S, std::int32_t K>
void OrderedRgbFixed(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    static_assert(K * S <= 255);
    OrderedRgbBySum(
        work, width, height, [](std::int32_t t) { return t / D + Offset; }, SumRule{S, K, S});
}

}  // namespace

void OrderedRgb3Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    // Strictly greater: a value equal to its threshold goes down (see SumRule).
    OrderedRgbBySum(
        work, width, height, [](std::int32_t t) { return 255 - t; }, SumRule{256, 1, 255});
}

void OrderedRgb6Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    OrderedRgbFixed<3, 0, 85, 3>(work, width, height);
}
void OrderedRgb9Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    OrderedRgbFixed<7, -2, 36, 7>(work, width, height);
}
void OrderedRgb12Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    OrderedRgbFixed<15, 0, 17, 15>(work, width, height);
}
void OrderedRgb15Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    OrderedRgbFixed<31, 0, 8, 31>(work, width, height);
}
void OrderedRgb18Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    OrderedRgbFixed<63, 0, 4, 63>(work, width, height);
}

void OrderedRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                 std::int32_t levelCount) {
    const std::optional<LevelLadder> ladder = LadderOf(levelCount);  // t / N needs it too
    if (!ladder) return;
    const std::int32_t n = ladder->levelCount;
    const std::int32_t step = ladder->step;
    // The top level is N itself, whose value may need the cut to 255.
    OrderedRgbBySum(
        work, width, height, [n](std::int32_t t) { return t / n; }, SumRule{step, n, step});
}

void BlueNoiseRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                   std::int32_t levelCount) {
    const std::optional<LevelLadder> ladder = LadderOf(levelCount);
    if (!ladder) return;
    const std::int32_t n = ladder->levelCount;
    const std::int32_t step = ladder->step;
    // OrderedRgbN's rule with the mask's thresholds, 1..255.
    OrderedRgbBySum<BlueNoiseTile>(
        work, width, height, [n](std::int32_t t) { return t / n; }, SumRule{step, n, step});
}

}  // namespace halftone
