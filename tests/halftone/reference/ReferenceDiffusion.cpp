// Straightforward error diffusion, kept as the yardstick for the tuned loops: one plane entry per
// pixel and channel, each share added where it lands, every edge tested at every pixel.
#include "tests/halftone/reference/ReferenceDiffusion.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "halftone/LinearLight.h"

namespace reference {
namespace {

using Plane = std::vector<std::int64_t>;

// Callers turn away sizes of zero or less first, since a negative one would become a huge count in
// the cast.
Plane ZeroPlane(std::int32_t width, std::int32_t height) {
    return Plane(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
}

// The per-share rounding schemes hold each error within ±2^30 before spreading it, on the 8-bit
// scale.
constexpr std::int64_t kErrorLimit = 1 << 30;

std::int64_t LimitError(std::int64_t error) {
    return error < -kErrorLimit ? -kErrorLimit : error > kErrorLimit ? kErrorLimit : error;
}

std::int64_t Light(int byte) {
    return halftone::kSrgbToLinear16[byte];
}

// The value a black-and-white pixel starts from.
std::int64_t GrayBase(const std::uint8_t* p, Scan scan) {
    // The mean is truncated. Without linear, luma has no effect. The luma weights add up to 65536,
    // so a pixel with three equal bytes keeps exactly the light of that byte, and 32768 rounds the
    // shift to nearest.
    const int gray = (p[0] + p[1] + p[2]) / 3;
    if (!scan.linear) return gray;
    if (!scan.luma) return Light(gray);
    return (13933 * Light(p[2]) + 46871 * Light(p[1]) + 4732 * Light(p[0]) + 32768) >> 16;
}

// White from the middle of the scale in use: the value of the output and its byte.
struct Out {
    // value is what the error is measured against, on the scale of the sums; byte is what goes
    // into the picture. In linear light white is 65535 in the one and 255 in the other.
    std::int64_t value;
    std::uint8_t byte;
};
// The value may lie outside the scale, since nothing clamps it beforehand: 300 gives 255, and the
// caller passes on the remaining 45.
Out Threshold(std::int64_t value, bool linear) {
    if (value >= (linear ? 32768 : 128)) return {linear ? 65535 : 255, 255};
    return {0, 0};
}

// Column x of the n-th pixel of row y in scan order, and the direction the row runs in.
std::int32_t Direction(std::int32_t y, Scan scan) {
    return scan.serpentine && y % 2 == 1 ? -1 : 1;
}
// With width 5 and direction -1, n = 0 is column 4 and n = 4 is column 0.
std::int32_t Column(std::int32_t n, std::int32_t width, std::int32_t direction) {
    return direction > 0 ? n : width - 1 - n;
}

// ---- Floyd–Steinberg ------------------------------------------------------------------------

// Scaled accumulation: shares in 256ths, an entry read once as entry >> 8; right and left are
// those of the row's direction.
void SpreadScaled(std::int64_t* entry, std::int32_t x, std::int32_t width, bool rowBelow,
                  std::int32_t direction, std::int64_t error) {
    // Signed copies, so that w - d and a negative d work as pointer offsets. The weights add up to
    // 256, so inside the picture the whole error is stored: error 3 adds 336, 144, 240 and 48,
    // which is 768 = 3 * 256. A share whose target is outside is dropped.
    const std::ptrdiff_t w = width, d = direction;
    const bool ahead = x + direction >= 0 && x + direction < width;
    const bool behind = x - direction >= 0 && x - direction < width;
    if (ahead) entry[d] += error * 112;
    if (rowBelow && behind) entry[w - d] += error * 48;
    if (rowBelow) entry[w] += error * 80;
    if (rowBelow && ahead) entry[w + d] += error * 16;
}

// Runs the scan for three independent planes and leaves the choice of output to quantize. quantize
// gets the value unclamped and must return its output on the same scale, because the difference
// between the two is what spreads.
template <typename Quantize>
void FloydSteinbergScaledRgb(std::uint8_t* work, std::int32_t width, std::int32_t height, Scan scan,
                             Quantize quantize) {
    if (width <= 0 || height <= 0) return;
    Plane planes[3] = {ZeroPlane(width, height), ZeroPlane(width, height),
                       ZeroPlane(width, height)};
    for (std::int32_t y = 0; y < height; ++y) {
        const std::int32_t direction = Direction(y, scan);
        for (std::int32_t n = 0; n < width; ++n) {
            const std::int32_t x = Column(n, width, direction);
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            std::uint8_t* p = work + 3 * i;
            for (int c = 0; c < 3; ++c) {
                std::int64_t* entry = planes[c].data() + i;
                // Rounding happens once here, after all the shares for this pixel have come in.
                // The shift floors, so an entry of -1 takes 1 off the value while 255 adds
                // nothing. The byte is read before the output overwrites it.
                const std::int64_t value = (scan.linear ? Light(p[c]) : p[c]) + (*entry >> 8);
                const Out output = quantize(value);
                p[c] = output.byte;
                SpreadScaled(entry, x, width, y + 1 < height, direction, value - output.value);
            }
        }
    }
}

// ---- Per-share rounding ------------------------------------------------------------------------

// floor(a / b) for b > 0, whatever the sign of a.
std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
    // Truncation is one too high for inexact negative quotients: -7 / 16 gives 0 and is lowered to
    // -1.
    const std::int64_t q = a / b;
    return q * b > a ? q - 1 : q;
}

// Each target tested on its own, mirrored on a row that runs right to left.
void SpreadTaps(std::span<const halftone::Tap> taps, std::int32_t denominator, std::int64_t* plane,
                std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                std::int32_t direction, std::int64_t error) {
    // Every share is floored by itself, so the shares need not add up to the error. With weights
    // 7, 3, 5, 1 over 16, error 1 gives four zeros, and error -1 gives -1 four times. No test
    // guards against rows above, so dy must not be negative.
    for (const halftone::Tap& tap : taps) {
        const std::int64_t tx = std::int64_t{x} + direction * tap.dx, ty = std::int64_t{y} + tap.dy;
        if (tx < 0 || tx >= width || ty >= height) continue;
        plane[static_cast<std::size_t>(ty) * static_cast<std::size_t>(width) +
              static_cast<std::size_t>(tx)] += FloorDivide(error * tap.weight, denominator);
    }
}

}  // namespace

// One plane is enough, as the three bytes share one gray. GrayBase must read them before the
// output is written over them.
void FloydSteinbergMono(std::uint8_t* work, std::int32_t width, std::int32_t height, Scan scan) {
    if (width <= 0 || height <= 0) return;
    Plane plane = ZeroPlane(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::int32_t direction = Direction(y, scan);
        for (std::int32_t n = 0; n < width; ++n) {
            const std::int32_t x = Column(n, width, direction);
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            std::uint8_t* p = work + 3 * i;
            std::int64_t* entry = plane.data() + i;
            const std::int64_t value = GrayBase(p, scan) + (*entry >> 8);
            const Out output = Threshold(value, scan.linear);
            p[0] = p[1] = p[2] = output.byte;
            SpreadScaled(entry, x, width, y + 1 < height, direction, value - output.value);
        }
    }
}

void FloydSteinbergScaled(std::span<const std::uint8_t> values, std::uint8_t* work,
                          std::int32_t width, std::int32_t height, Scan scan) {
    // Ends at 8 - log2(count), so the top bits of the value choose the entry: 4 values give shift
    // 6, and 200 >> 6 = 3 takes the last one.
    int shift = 8;
    for (std::size_t n = values.size(); n > 1; n /= 2) --shift;
    // Linear light thresholds to black or white and doesn't read values.
    if (scan.linear) {
        FloydSteinbergScaledRgb(work, width, height, scan,
                                [](std::int64_t value) { return Threshold(value, true); });
        return;
    }
    FloydSteinbergScaledRgb(work, width, height, scan, [values, shift](std::int64_t value) {
        // The clamp only keeps the index in range. The error is still taken from the unclamped
        // value, so a value of 300 that gets 255 passes on 45.
        const std::int64_t clamped = value < 0 ? 0 : value > 255 ? 255 : value;
        const std::uint8_t out = values[static_cast<std::size_t>(clamped >> shift)];
        return Out{out, out};
    });
}

// Each pixel takes its base plus its plane entry, picks an output by one of three rules, and
// spreads the difference through SpreadTaps. Entries are in whole units of the scale in use, not
// in 256ths as in the scaled loops, because each share is already rounded when it is added.
void RoundedShares(std::span<const halftone::Tap> taps, std::int32_t denominator,
                   bool blackAndWhite, std::int32_t levelCount, std::uint8_t* work,
                   std::int32_t width, std::int32_t height, Scan scan) {
    if (width <= 0 || height <= 0) return;
    // Comes before the division by levelCount. Black and white ignores levelCount, so any number
    // passes there.
    if (!blackAndWhite && (levelCount < 1 || levelCount > 256)) return;
    const std::int32_t step = blackAndWhite ? 0 : 256 / levelCount;
    const int channels = blackAndWhite ? 1 : 3;
    std::vector<Plane> planes(static_cast<std::size_t>(channels), ZeroPlane(width, height));
    for (std::int32_t y = 0; y < height; ++y) {
        const std::int32_t direction = Direction(y, scan);
        for (std::int32_t n = 0; n < width; ++n) {
            const std::int32_t x = Column(n, width, direction);
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            std::uint8_t* p = work + 3 * i;
            for (int c = 0; c < channels; ++c) {
                std::int64_t* plane = planes[static_cast<std::size_t>(c)].data();
                std::int64_t value, output;
                if (blackAndWhite) {
                    value = GrayBase(p, scan) + plane[i];
                    const Out out = Threshold(value, scan.linear);
                    output = out.value;
                    p[0] = p[1] = p[2] = out.byte;
                } else if (!scan.linear) {
                    // The value is floored to a rung, not taken to the nearest. With 4 levels the
                    // step is 64: 130 goes to 128 and leaves 2, and 127 goes to 64 and leaves 63.
                    // Truncation already brings -63..-1 to level 0; lower values need the clamp.
                    value = p[c] + plane[i];
                    std::int64_t level = value / step;
                    if (level < 0) level = 0;
                    if (level > levelCount) level = levelCount;
                    output = level * step;
                    // The cut comes before the error is measured, so the error matches the byte
                    // written: at 4 levels a value of 260 gives 256, cut to 255, and leaves 5.
                    if (output > 255) output = 255;
                    p[c] = static_cast<std::uint8_t>(output);
                } else {
                    // The highest rung whose decision value the value reaches, rung 0 if none.
                    value = Light(p[c]) + plane[i];
                    // The last rung that qualifies wins, which relies on the light rising with the
                    // byte. With 4 levels the top rung is 256, so it decides at 65536, and a value
                    // of 65535 still stays on 192.
                    std::int32_t rung = 0;
                    for (std::int32_t k = 0; k <= levelCount; ++k) {
                        const std::int64_t decision = k * step <= 255 ? Light(k * step) : 65536;
                        if (decision <= value) rung = k;
                    }
                    const int byte = rung * step > 255 ? 255 : rung * step;
                    output = Light(byte);
                    p[c] = static_cast<std::uint8_t>(byte);
                }
                // Taken from the unclamped value, so what exceeds the scale travels on to the
                // neighbours. Only the 8-bit scale limits it.
                const std::int64_t error = value - output;
                SpreadTaps(taps, denominator, plane, x, y, width, height, direction,
                           scan.linear ? error : LimitError(error));
            }
        }
    }
}

}  // namespace reference
