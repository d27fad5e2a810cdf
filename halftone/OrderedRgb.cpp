// Threshold-matrix halftoning of each colour channel on its own, with the 16×16 matrix.
#include "halftone/Halftone.h"
#include "halftone/ThresholdTables.h"

namespace halftone {
namespace {

// Visits every pixel in raster order and rewrites each of its three bytes by channel(c, t).
template <typename Channel>
void EachChannel(std::uint8_t* work, std::int32_t width, std::int32_t height, Channel channel) {
    std::uint8_t* p = work;
    for (std::int32_t y = 0; y < height; ++y) {
        const int ty = y % 16;
        for (std::int32_t x = 0; x < width; ++x, p += 3) {
            const std::int32_t t = kThreshold16x16[x % 16][ty];
            p[0] = channel(p[0], t);
            p[1] = channel(p[1], t);
            p[2] = channel(p[2], t);
        }
    }
}

// The fixed level counts: q = (c + t / D + offset) / S, clamped to 0..K, written as q × S.
template <std::int32_t D, std::int32_t Offset, std::int32_t S, std::int32_t K>
void OrderedRgbFixed(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    static_assert(K * S <= 255);
    if (width <= 0 || height <= 0) return;
    EachChannel(work, width, height, [](std::int32_t c, std::int32_t t) {
        std::int32_t q = (c + t / D + Offset) / S;  // truncates toward zero, also for c + d < 0
        if (q < 0) q = 0;
        if (q > K) q = K;
        return static_cast<std::uint8_t>(q * S);
    });
}

}  // namespace

void OrderedRgb3Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return;
    // Strictly greater: a value equal to its threshold goes down.
    EachChannel(work, width, height,
                [](std::int32_t c, std::int32_t t) { return static_cast<std::uint8_t>(c > t ? 255 : 0); });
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

void OrderedRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height, std::int32_t levelCount) {
    if (width <= 0 || height <= 0) return;
    if (levelCount < 1 || levelCount > 256) return;  // 256 / N and t / N need N in 1..256
    const std::int32_t n = levelCount;
    const std::int32_t step = 256 / n;
    EachChannel(work, width, height, [n, step](std::int32_t c, std::int32_t t) {
        std::int32_t q = (c + t / n) / step;
        if (q < 0) q = 0;
        if (q > n) q = n;  // the top level is N itself, whose value may need the cut below
        std::int32_t v = q * step;
        if (v > 255) v = 255;
        if (v < 0) v = 0;
        return static_cast<std::uint8_t>(v);
    });
}

}  // namespace halftone
