// Straightforward error diffusion, kept as the yardstick for the tuned loops: one plane entry per
// pixel and channel, each share added where it lands, every edge tested at every pixel.
#include "tests/halftone/reference/ReferenceDiffusion.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace reference {
namespace {

using Plane = std::vector<std::int32_t>;

Plane ZeroPlane(std::int32_t width, std::int32_t height) {
    return Plane(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
}

// The per-share rounding schemes hold each error within ±2^30 before spreading it.
constexpr std::int32_t kErrorLimit = 1 << 30;

std::int32_t LimitError(std::int32_t error) {
    return error < -kErrorLimit ? -kErrorLimit : error > kErrorLimit ? kErrorLimit : error;
}

// ---- Floyd–Steinberg ------------------------------------------------------------------------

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

// Scaled accumulation: shares in 256ths, an entry read once as entry >> 8.
void SpreadScaled(std::int32_t* entry, std::ptrdiff_t width, Neighbours n, std::int32_t error) {
    if (n.right) entry[1] += error * 112;
    if (n.lowerLeft) entry[width - 1] += error * 48;
    if (n.below) entry[width] += error * 80;
    if (n.lowerRight) entry[width + 1] += error * 16;
}

std::int32_t Threshold(std::int32_t value) {
    return value >= 128 ? 255 : 0;
}

template <typename Quantize>
void FloydSteinbergScaledRgb(std::uint8_t* work, std::int32_t width, std::int32_t height,
                             Quantize quantize) {
    if (width <= 0 || height <= 0) return;
    Plane planes[3] = {ZeroPlane(width, height), ZeroPlane(width, height),
                       ZeroPlane(width, height)};
    std::uint8_t* p = work;
    std::size_t i = 0;
    for (std::int32_t y = 0; y < height; ++y) {
        const bool rowBelow = y + 1 < height;
        for (std::int32_t x = 0; x < width; ++x, ++i, p += 3) {
            const Neighbours n = At(x, width, rowBelow);
            for (int c = 0; c < 3; ++c) {
                std::int32_t* entry = planes[c].data() + i;
                const std::int32_t value = p[c] + (*entry >> 8);
                const std::int32_t output = quantize(value);
                p[c] = static_cast<std::uint8_t>(output);
                SpreadScaled(entry, width, n, value - output);
            }
        }
    }
}

// ---- Per-share rounding ------------------------------------------------------------------------

// floor(a / b) for b > 0, whatever the sign of a.
std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return q * b > a ? q - 1 : q;
}

// Each target tested on its own; the product in 64 bits since errors reach ±2^30.
void SpreadTaps(std::span<const halftone::Tap> taps, std::int32_t denominator, std::int32_t* plane,
                std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                std::int32_t error) {
    for (const halftone::Tap& tap : taps) {
        const std::int64_t tx = std::int64_t{x} + tap.dx, ty = std::int64_t{y} + tap.dy;
        if (tx < 0 || tx >= width || ty >= height) continue;
        plane[static_cast<std::size_t>(ty) * static_cast<std::size_t>(width) +
              static_cast<std::size_t>(tx)] +=
            static_cast<std::int32_t>(FloorDivide(std::int64_t{error} * tap.weight, denominator));
    }
}

}  // namespace

void FloydSteinbergMono(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return;
    Plane plane = ZeroPlane(width, height);
    std::uint8_t* p = work;
    std::size_t i = 0;
    for (std::int32_t y = 0; y < height; ++y) {
        const bool rowBelow = y + 1 < height;
        for (std::int32_t x = 0; x < width; ++x, ++i, p += 3) {
            std::int32_t* entry = plane.data() + i;
            const std::int32_t gray = (p[0] + p[1] + p[2]) / 3;
            const std::int32_t value = gray + (*entry >> 8);
            const std::int32_t output = Threshold(value);
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(output);
            SpreadScaled(entry, width, At(x, width, rowBelow), value - output);
        }
    }
}

void FloydSteinbergScaled(std::span<const std::uint8_t> values, std::uint8_t* work,
                          std::int32_t width, std::int32_t height) {
    int shift = 8;
    for (std::size_t n = values.size(); n > 1; n /= 2) --shift;
    FloydSteinbergScaledRgb(work, width, height, [values, shift](std::int32_t value) {
        const std::int32_t clamped = value < 0 ? 0 : value > 255 ? 255 : value;
        return static_cast<std::int32_t>(values[static_cast<std::size_t>(clamped >> shift)]);
    });
}

void RoundedShares(std::span<const halftone::Tap> taps, std::int32_t denominator,
                   bool blackAndWhite, std::int32_t levelCount, std::uint8_t* work,
                   std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return;
    if (!blackAndWhite && (levelCount < 1 || levelCount > 256)) return;
    const std::int32_t step = blackAndWhite ? 0 : 256 / levelCount;
    const int channels = blackAndWhite ? 1 : 3;
    std::vector<Plane> planes(static_cast<std::size_t>(channels), ZeroPlane(width, height));
    std::uint8_t* p = work;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x, p += 3)
            for (int c = 0; c < channels; ++c) {
                std::int32_t* plane = planes[static_cast<std::size_t>(c)].data();
                const std::int32_t own = blackAndWhite ? (p[0] + p[1] + p[2]) / 3 : p[c];
                const std::int32_t value =
                    own + plane[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x)];
                std::int32_t output;
                if (blackAndWhite) {
                    output = value >= 128 ? 255 : 0;
                    p[0] = p[1] = p[2] = static_cast<std::uint8_t>(output);
                } else {
                    std::int32_t level = value / step;
                    if (level < 0) level = 0;
                    if (level > levelCount) level = levelCount;
                    output = level * step;
                    if (output > 255) output = 255;
                    p[c] = static_cast<std::uint8_t>(output);
                }
                SpreadTaps(taps, denominator, plane, x, y, width, height,
                           LimitError(value - output));
            }
}

}  // namespace reference
