// Straightforward threshold halftoning: for black and white the mean and one comparison per pixel,
// per channel a division and the clamps for every byte.
#include "tests/halftone/reference/ReferenceOrdered.h"

#include <cstddef>
#include <iterator>

#include "halftone/BlueNoiseMask.h"
#include "halftone/ThresholdTables.h"

namespace reference {
namespace {

// Calls channel(c, t) for every byte c of the picture, with its pixel's threshold t.
template <typename Channel>
void EachChannel(std::uint8_t* work, std::int32_t width, std::int32_t height, Channel channel) {
    // Sizes of zero or less leave the picture untouched.
    if (width <= 0 || height <= 0) return;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* p = work + 3 * (static_cast<std::size_t>(y) * width + x);
            // The table is indexed column first and repeats every 16 pixels both ways. The three
            // bytes of a pixel share one threshold, so equal bytes stay equal.
            const std::int32_t t = halftone::kThreshold16x16[x % 16][y % 16];
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(channel(p[c], t));
        }
}

// D scales the threshold down, Offset shifts it, S is the distance between output levels and K the
// highest level. Nothing cuts the result to a byte, so K * S must not exceed 255. With 7, -2, 36,
// 7, a byte of 100 at threshold 60 gives d = 6, then 106 / 36 = 2 and the output 72.
template <std::int32_t D, std::int32_t Offset, std::int32_t S, std::int32_t K>
void Fixed(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    EachChannel(work, width, height, [](std::int32_t c, std::int32_t t) {
        const std::int32_t d = t / D + Offset;
        std::int32_t q = (c + d) / S;
        if (q < 0) q = 0;
        if (q > K) q = K;
        return q * S;
    });
}

// Black and white: the truncated mean against the pixel's cell of the tiled matrix, column first.
template <int N>
void Mono(std::uint8_t* work, std::int32_t width, std::int32_t height,
          const std::int32_t (&table)[N][N]) {
    // N comes from the table's own type, so the tiling below can't disagree with the matrix size.
    if (width <= 0 || height <= 0) return;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* p = work + 3 * (static_cast<std::size_t>(y) * width + x);
            // A gray equal to its threshold turns white here, whereas OrderedRgb3Bit leaves an
            // equal byte at 0. The mean is taken before the three bytes are overwritten.
            const std::int32_t gray = (p[0] + p[1] + p[2]) / 3;
            const std::uint8_t v = gray >= table[x % N][y % N] ? 255 : 0;
            p[0] = p[1] = p[2] = v;
        }
}

}  // namespace

void OrderedMono2x2(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    Mono(work, width, height, halftone::kThreshold2x2);
}
void OrderedMono3x3(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    Mono(work, width, height, halftone::kThreshold3x3);
}
void OrderedMono4x4(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    Mono(work, width, height, halftone::kThreshold4x4);
}
void OrderedMono8x8(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    Mono(work, width, height, halftone::kThreshold8x8);
}
void OrderedMono16x16(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    Mono(work, width, height, halftone::kThreshold16x16);
}

void OrderedRgb3Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    EachChannel(work, width, height,
                [](std::int32_t c, std::int32_t t) { return c > t ? 255 : 0; });
}
// Four levels, 85 apart. A byte of 100 goes to 170 at threshold 240, as (100 + 80) / 85 = 2, but
// to 85 at threshold 150.
void OrderedRgb6Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    Fixed<3, 0, 85, 3>(work, width, height);
}
// The one set with an offset. A sum below zero, such as byte 0 with d = -2, still gives level 0.
// The top level is 7 * 36 = 252.
void OrderedRgb9Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    Fixed<7, -2, 36, 7>(work, width, height);
}
void OrderedRgb12Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    Fixed<15, 0, 17, 15>(work, width, height);
}
// The top level is 31 * 8 = 248, so a white byte doesn't stay 255.
void OrderedRgb15Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    Fixed<31, 0, 8, 31>(work, width, height);
}
void OrderedRgb18Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    Fixed<63, 0, 4, 63>(work, width, height);
}

// Levels run from 0 to n, so there are n + 1 of them. With n = 4 the step is 64, and a byte of 200
// at threshold 240 gives (200 + 60) / 64 = 4, whose 256 is cut to 255. That cut is needed whenever
// n divides 256. The range check must stay ahead of the division.
void OrderedRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                 std::int32_t levelCount) {
    if (levelCount < 1 || levelCount > 256) return;
    const std::int32_t n = levelCount, s = 256 / n;
    EachChannel(work, width, height, [n, s](std::int32_t c, std::int32_t t) {
        std::int32_t q = (c + t / n) / s;
        if (q < 0) q = 0;
        if (q > n) q = n;
        std::int32_t v = q * s;
        if (v > 255) v = 255;
        if (v < 0) v = 0;
        return v;
    });
}

namespace {

// The mask's rank at (x, y), row first, tiled from the top-left pixel.
std::int32_t Rank(std::int32_t x, std::int32_t y) {
    // The row is the major index here, the opposite of the threshold tables.
    return halftone::kBlueNoise64x64[64 * (y % 64) + x % 64];
}

}  // namespace

void BlueNoiseMono(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* p = work + 3 * (static_cast<std::size_t>(y) * width + x);
            const std::int32_t gray = (p[0] + p[1] + p[2]) / 3;
            // Compares gray / 255 with (rank + 0.5) / 4096 in whole numbers. At rank 2048 the
            // right side is 1044735, so gray 128 (1048576) turns white and 127 (1040384) stays
            // black. Gray 0 is black at every rank.
            const std::uint8_t v = 8192 * gray > 255 * (2 * Rank(x, y) + 1) ? 255 : 0;
            p[0] = p[1] = p[2] = v;
        }
}

void BlueNoiseRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height, std::int32_t n) {
    if (width <= 0 || height <= 0 || n < 1 || n > 256) return;
    const std::int32_t s = 256 / n;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* p = work + 3 * (static_cast<std::size_t>(y) * width + x);
            // The smallest byte that BlueNoiseMono would turn white at this rank: 128 for rank
            // 2048, 1 for rank 0 and 255 for rank 4095.
            const std::int32_t t = ((510 * Rank(x, y) + 255) >> 13) + 1;
            const std::int32_t d = t / n;
            for (int c = 0; c < 3; ++c) {
                // Neither term is negative, so only the upper end needs a clamp. With n = 1 the
                // step is 256, and a byte turns 255 once byte + t reaches 256.
                std::int32_t q = (p[c] + d) / s;
                if (q > n) q = n;
                std::int32_t v = q * s;
                if (v > 255) v = 255;
                p[c] = static_cast<std::uint8_t>(v);
            }
        }
}

namespace {

// Drops the level count, so that loops without one fit the same pointer type as those with one. F
// is a template argument, which makes each wrapper a plain function.
template <void (*F)(std::uint8_t*, std::int32_t, std::int32_t)>
void NoCount(std::uint8_t* work, std::int32_t width, std::int32_t height, std::int32_t) {
    F(work, width, height);
}

// The name is only a view, so its text must outlive the entry; the string literals below do.
struct Named {
    std::string_view function;
    OrderedLoop loop;
};

// The names are the lookup keys and must match the caller's spelling exactly. The two loops that
// take a level count go in unwrapped.
constexpr Named kLoops[] = {
    {"OrderedMono2x2", NoCount<OrderedMono2x2>},     {"OrderedMono3x3", NoCount<OrderedMono3x3>},
    {"OrderedMono4x4", NoCount<OrderedMono4x4>},     {"OrderedMono8x8", NoCount<OrderedMono8x8>},
    {"OrderedMono16x16", NoCount<OrderedMono16x16>}, {"OrderedRgb3Bit", NoCount<OrderedRgb3Bit>},
    {"OrderedRgb6Bit", NoCount<OrderedRgb6Bit>},     {"OrderedRgb9Bit", NoCount<OrderedRgb9Bit>},
    {"OrderedRgb12Bit", NoCount<OrderedRgb12Bit>},   {"OrderedRgb15Bit", NoCount<OrderedRgb15Bit>},
    {"OrderedRgb18Bit", NoCount<OrderedRgb18Bit>},   {"OrderedRgbN", OrderedRgbN},
    {"BlueNoiseMono", NoCount<BlueNoiseMono>},       {"BlueNoiseRgbN", BlueNoiseRgbN},
};

}  // namespace

// An unknown name gives a null pointer, which the caller has to check before calling through it.
OrderedLoop OrderedLoopOf(std::string_view function) {
    for (const Named& named : kLoops)
        if (named.function == function) return named.loop;
    return nullptr;
}

}  // namespace reference
