// Threshold-matrix halftoning of each colour channel on its own, with the 16×16 matrix.
#include "halftone/Halftone.h"
#include "halftone/ThresholdTables.h"

namespace halftone {
namespace {

// Outside the 3-bit rule a channel's output depends only on c + d, where d = t / D + offset is
// the pixel's share of its threshold. That sum lies in -2..509, so one table per call, filled by
// the rule itself, replaces a division and the clamps per channel.
constexpr int kSumBias = 2;
constexpr int kSums = kSumBias + 255 + 255;

template <typename Output>
void OrderedRgbBySum(std::uint8_t* work, std::int32_t width, std::int32_t height,
                     std::int32_t divisor, std::int32_t offset, Output output) {
    std::uint8_t outputOf[kSums];
    for (int s = 0; s < kSums; ++s) outputOf[s] = output(s - kSumBias);
    std::uint8_t* p = work;
    for (std::int32_t y = 0; y < height; ++y) {
        int biasedShare[16];  // d + kSumBias for each x mod 16 on this row
        for (int k = 0; k < 16; ++k)
            biasedShare[k] = kThreshold16x16[k][y % 16] / divisor + offset + kSumBias;
        for (std::int32_t x = 0; x < width; ++x, p += 3) {
            const int d = biasedShare[x % 16];
            p[0] = outputOf[p[0] + d];
            p[1] = outputOf[p[1] + d];
            p[2] = outputOf[p[2] + d];
        }
    }
}

// The fixed level counts: q = (c + t / D + offset) / S, clamped to 0..K, written as q × S.
template <std::int32_t D, std::int32_t Offset, std::int32_t S, std::int32_t K>
void OrderedRgbFixed(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    static_assert(K * S <= 255);
    if (width <= 0 || height <= 0) return;
    OrderedRgbBySum(work, width, height, D, Offset, [](std::int32_t sum) {
        std::int32_t q = sum / S;  // truncates toward zero, so a sum of -2 or -1 gives 0
        if (q < 0) q = 0;
        if (q > K) q = K;
        return static_cast<std::uint8_t>(q * S);
    });
}

}  // namespace

void OrderedRgb3Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return;
    std::uint8_t* p = work;
    for (std::int32_t y = 0; y < height; ++y) {
        const int ty = y % 16;
        for (std::int32_t x = 0; x < width; ++x, p += 3) {
            // Strictly greater: a value equal to its threshold goes down.
            const std::int32_t t = kThreshold16x16[x % 16][ty];
            p[0] = p[0] > t ? 255 : 0;
            p[1] = p[1] > t ? 255 : 0;
            p[2] = p[2] > t ? 255 : 0;
        }
    }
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
    if (width <= 0 || height <= 0) return;
    if (!IsLevelCount(levelCount)) return;  // 256 / N and t / N need N in 1..256
    const std::int32_t n = levelCount;
    const std::int32_t step = 256 / n;
    OrderedRgbBySum(work, width, height, n, 0, [n, step](std::int32_t sum) {
        std::int32_t q = sum / step;
        if (q < 0) q = 0;
        if (q > n) q = n;  // the top level is N itself, whose value may need the cut below
        std::int32_t v = q * step;
        if (v > 255) v = 255;
        if (v < 0) v = 0;
        return static_cast<std::uint8_t>(v);
    });
}

}  // namespace halftone
