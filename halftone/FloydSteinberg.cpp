// Floyd–Steinberg error diffusion: 7/16 right, 3/16 lower left, 5/16 below, 1/16 lower right.
//
// Two error schemes, on purpose:
// - scaled accumulation (mono, 3-bit and the table methods): the shares are added unrounded in
//   256ths, and an entry is read once, as entry >> 8, when its pixel is reached;
// - per-share rounding (N levels): each share is rounded down on its own, in channel units, and
//   an entry is read back as it is.
#include <cstddef>
#include <cstdint>

#include "halftone/ErrorPlane.h"
#include "halftone/Halftone.h"
#include "halftone/Palettes.h"

namespace halftone {
namespace {

// Which later neighbours of a pixel lie inside the picture; shares to the others are dropped.
struct Neighbours {
    bool right;       // x + 1 < width
    bool lowerLeft;   // x >= 1 and y + 1 < height
    bool below;       // y + 1 < height
    bool lowerRight;  // x + 1 < width and y + 1 < height
};

Neighbours At(std::int32_t x, std::int32_t width, bool rowBelow) {
    const bool right = x + 1 < width;
    return {right, rowBelow && x >= 1, rowBelow, rowBelow && right};
}

// Scaled accumulation. Every error stays within ±127: if all earlier ones do, an entry holds at
// most 127 × 256 in magnitude, a value lies in −127..382, and each rule below leaves at most 127
// either way (beyond 0..255 the error is the excess itself). So 32 bits never overflow here.
void SpreadScaled(std::int32_t* entry, std::ptrdiff_t width, Neighbours n, std::int32_t error) {
    if (n.right) entry[1] += error * 112;
    if (n.lowerLeft) entry[width - 1] += error * 48;
    if (n.below) entry[width] += error * 80;
    if (n.lowerRight) entry[width + 1] += error * 16;
}

// Per-share rounding. Errors here are held within ±kErrorLimit only, so the products are taken in
// 64 bits; each share then fits 32 bits again.
std::int32_t Share(std::int32_t error, std::int64_t weight4096) {
    return static_cast<std::int32_t>((error * weight4096) >> 12);
}

void SpreadRounded(std::int32_t* entry, std::ptrdiff_t width, Neighbours n, std::int32_t error) {
    if (n.right) entry[1] += Share(error, 1792);
    if (n.lowerLeft) entry[width - 1] += Share(error, 768);
    if (n.below) entry[width] += Share(error, 1280);
    if (n.lowerRight) entry[width + 1] += Share(error, 256);
}

std::int32_t Threshold(std::int32_t value) { return value >= 128 ? 255 : 0; }

// The three channels of every pixel, each with its own plane: value = byte + (entry >> 8), the
// byte becomes quantize(value) and value − quantize(value) is spread.
template <typename Quantize>
void FloydSteinbergScaledRgb(std::uint8_t* work, std::int32_t width, std::int32_t height, Quantize quantize) {
    if (width <= 0 || height <= 0) return;
    const ErrorPlanes<3> planes(width, height);
    if (!planes.Ok()) return;
    std::uint8_t* p = work;
    std::size_t i = 0;
    for (std::int32_t y = 0; y < height; ++y) {
        const bool rowBelow = y + 1 < height;
        for (std::int32_t x = 0; x < width; ++x, ++i, p += 3) {
            const Neighbours n = At(x, width, rowBelow);
            for (int c = 0; c < 3; ++c) {
                std::int32_t* entry = planes[c] + i;
                const std::int32_t value = p[c] + (*entry >> 8);
                const std::int32_t output = quantize(value);
                p[c] = static_cast<std::uint8_t>(output);
                SpreadScaled(entry, width, n, value - output);
            }
        }
    }
}

// The table rule: the value is cut to 0..255 for the lookup only; the error keeps the excess.
template <std::size_t Size>
void FloydSteinbergTable(std::uint8_t* work, std::int32_t width, std::int32_t height,
                         const std::uint8_t (&table)[Size], int shift) {
    FloydSteinbergScaledRgb(work, width, height, [&table, shift](std::int32_t value) {
        const std::int32_t clamped = value < 0 ? 0 : value > 255 ? 255 : value;
        return static_cast<std::int32_t>(table[clamped >> shift]);
    });
}

}  // namespace

void FloydSteinbergMono(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return;
    const ErrorPlanes<1> planes(width, height);
    if (!planes.Ok()) return;
    std::uint8_t* p = work;
    std::size_t i = 0;
    for (std::int32_t y = 0; y < height; ++y) {
        const bool rowBelow = y + 1 < height;
        for (std::int32_t x = 0; x < width; ++x, ++i, p += 3) {
            std::int32_t* entry = planes[0] + i;
            const std::int32_t gray = (p[0] + p[1] + p[2]) / 3;
            const std::int32_t value = gray + (*entry >> 8);
            const std::int32_t output = Threshold(value);
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(output);
            SpreadScaled(entry, width, At(x, width, rowBelow), value - output);
        }
    }
}

void FloydSteinbergRgb3Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    FloydSteinbergScaledRgb(work, width, height, Threshold);
}
void FloydSteinbergRgb6Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    FloydSteinbergTable(work, width, height, kPalette4, 6);
}
void FloydSteinbergRgb9Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    FloydSteinbergTable(work, width, height, kPalette8, 5);
}
void FloydSteinbergRgb12Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    FloydSteinbergTable(work, width, height, kPalette16, 4);
}
void FloydSteinbergRgb15Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    FloydSteinbergTable(work, width, height, kPalette32, 3);
}
void FloydSteinbergRgb18Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    FloydSteinbergTable(work, width, height, kPalette64, 2);
}

void FloydSteinbergRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height, std::int32_t levelCount) {
    if (width <= 0 || height <= 0) return;
    if (levelCount < 1 || levelCount > 256) return;  // the step 256 / N must be at least 1
    const std::int32_t levels = levelCount;
    const std::int32_t step = 256 / levelCount;
    const ErrorPlanes<3> planes(width, height);
    if (!planes.Ok()) return;
    std::uint8_t* p = work;
    std::size_t i = 0;
    for (std::int32_t y = 0; y < height; ++y) {
        const bool rowBelow = y + 1 < height;
        for (std::int32_t x = 0; x < width; ++x, ++i, p += 3) {
            const Neighbours n = At(x, width, rowBelow);
            for (int c = 0; c < 3; ++c) {
                std::int32_t* entry = planes[c] + i;
                const std::int32_t value = p[c] + *entry;
                std::int32_t level = value / step;  // truncates toward zero
                if (level < 0) level = 0;
                if (level > levels) level = levels;  // the top level is N, not N − 1
                std::int32_t output = level * step;
                if (output > 255) output = 255;
                p[c] = static_cast<std::uint8_t>(output);
                SpreadRounded(entry, width, n, LimitError(value - output));  // against the value written
            }
        }
    }
}

}  // namespace halftone
