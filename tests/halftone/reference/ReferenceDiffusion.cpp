// Straightforward error diffusion, kept as the yardstick for the tuned loops: one plane entry per
// pixel and channel, each share added where it lands, every edge tested at every pixel.
#include "tests/halftone/reference/ReferenceDiffusion.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "halftone/Palettes.h"

namespace reference {
namespace {

using Plane = std::vector<std::int32_t>;

// The casts come before the product, so a large picture does not overflow 32 bits. Both sizes must
// be positive, since a negative one would turn into a huge count; the callers return early for
// that.
Plane ZeroPlane(std::int32_t width, std::int32_t height) {
    return Plane(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
}

// The per-share rounding schemes hold each error within ±2^30 before spreading it.
constexpr std::int32_t kErrorLimit = 1 << 30;

// The weights of each pattern add up to one whole, so with errors limited to ±2^30 a plane entry
// stays near that range too, and entry plus pixel value fits in 32 bits.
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

// For a picture one pixel wide only `below` can hold, and in the last row only `right`.
Neighbours At(std::int32_t x, std::int32_t width, bool rowBelow) {
    const bool right = x + 1 < width;
    return {right, rowBelow && x >= 1, rowBelow, rowBelow && right};
}

// Scaled accumulation: shares in 256ths, an entry read once as entry >> 8.
void SpreadScaled(std::int32_t* entry, std::ptrdiff_t width, Neighbours n, std::int32_t error) {
    // The weights are 7, 3, 5 and 1 sixteenths and add up to 256, so inside the picture no error
    // is lost here. The fractions stay in the entry and are rounded once, when it is read. Rows
    // follow one another in the plane, so entry[width - 1] is the lower-left neighbour.
    if (n.right) entry[1] += error * 112;
    if (n.lowerLeft) entry[width - 1] += error * 48;
    if (n.below) entry[width] += error * 80;
    if (n.lowerRight) entry[width + 1] += error * 16;
}

// Per-share rounding in 4096ths; the product in 64 bits since errors reach ±2^30.
std::int32_t Share(std::int32_t error, std::int64_t weight4096) {
    // The shift rounds towards minus infinity: an error of 100 at 1792 gives 43, and an error of
    // -1 gives -1 at any of the weights.
    return static_cast<std::int32_t>((error * weight4096) >> 12);
}

// The same sixteenths as SpreadScaled, but each share is rounded before it is added, so entries
// hold whole units and the two schemes give different results. An error of 1 vanishes here, while
// an error of -1 sends -1 to each neighbour.
void SpreadRounded(std::int32_t* entry, std::ptrdiff_t width, Neighbours n, std::int32_t error) {
    if (n.right) entry[1] += Share(error, 1792);
    if (n.lowerLeft) entry[width - 1] += Share(error, 768);
    if (n.below) entry[width] += Share(error, 1280);
    if (n.lowerRight) entry[width + 1] += Share(error, 256);
}

std::int32_t Threshold(std::int32_t value) {
    return value >= 128 ? 255 : 0;
}

// Common loop of the scaled colour methods. `quantize` maps a value, which received error may push
// outside 0..255, to an output that fits a byte.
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
                // The entry is complete by now, since shares go only to pixels later in the scan.
                // The pixel is overwritten below, so its input has to be read first.
                const std::int32_t value = p[c] + (*entry >> 8);
                const std::int32_t output = quantize(value);
                p[c] = static_cast<std::uint8_t>(output);
                SpreadScaled(entry, width, n, value - output);
            }
        }
    }
}

template <std::size_t Size>
void FloydSteinbergTable(std::uint8_t* work, std::int32_t width, std::int32_t height,
                         const std::uint8_t (&table)[Size], int shift) {
    // The clamp is for the table index only; the caller takes the error from the unclamped value.
    // With shift 6 a value of 300 reads entry 255 >> 6 = 3, and the error is 300 less that entry.
    FloydSteinbergScaledRgb(work, width, height, [&table, shift](std::int32_t value) {
        const std::int32_t clamped = value < 0 ? 0 : value > 255 ? 255 : value;
        return static_cast<std::int32_t>(table[clamped >> shift]);
    });
}

// ---- Sierra -----------------------------------------------------------------------------------

struct Tap {
    int dx, dy, weight;
};

// The weights add up to 32, which is why this table goes with a shift of 5.
constexpr Tap kSierra[] = {
    {1, 0, 5},  {2, 0, 3},                                    //
    {-2, 1, 2}, {-1, 1, 4}, {0, 1, 5}, {1, 1, 4}, {2, 1, 2},  //
    {-1, 2, 2}, {0, 2, 3},  {1, 2, 2},                        //
};
// The weights add up to 4 and go with a shift of 2.
constexpr Tap kSierraLite[] = {{1, 0, 2}, {-1, 1, 1}, {0, 1, 1}};

// share = ((error × weight × 256) >> log2(denominator)) >> 8, each target tested on its own.
template <std::size_t N>
void SpreadTaps(const Tap (&taps)[N], int denominatorShift, std::int32_t* plane, std::int32_t x,
                std::int32_t y, std::int32_t width, std::int32_t height, std::int32_t error) {
    for (const Tap& tap : taps) {
        // No tap has a negative dy, so the row needs no lower test. A share that falls outside the
        // picture is dropped, not given to another pixel.
        const std::int64_t tx = std::int64_t{x} + tap.dx, ty = std::int64_t{y} + tap.dy;
        if (tx < 0 || tx >= width || ty >= height) continue;
        // Rounds each share down: error 100 at weight 4 of 32 is 102400 >> 5 = 3200, then 3200 >>
        // 8 = 12. The product is taken in 64 bits, since an error of 2^30 would overflow 32.
        const auto share = static_cast<std::int32_t>(
            ((std::int64_t{error} * (tap.weight * 256)) >> denominatorShift) >> 8);
        plane[static_cast<std::size_t>(ty) * static_cast<std::size_t>(width) +
              static_cast<std::size_t>(tx)] += share;
    }
}

template <std::size_t N>
void DiffuseMono(const Tap (&taps)[N], int denominatorShift, std::uint8_t* work, std::int32_t width,
                 std::int32_t height) {
    if (width <= 0 || height <= 0) return;
    Plane plane = ZeroPlane(width, height);
    std::uint8_t* p = work;
    std::size_t i = 0;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x, ++i, p += 3) {
            // The entry is added without a shift, because SpreadTaps has already rounded its
            // shares to whole units. All three bytes are read before the output replaces them.
            const std::int32_t value = (p[0] + p[1] + p[2]) / 3 + plane[i];
            const std::int32_t output = value >= 128 ? 255 : 0;
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(output);
            SpreadTaps(taps, denominatorShift, plane.data(), x, y, width, height,
                       LimitError(value - output));
        }
}

}  // namespace

// The scaled scheme on one plane: the truncated mean of the three bytes takes the place of a
// channel, and the output goes to all three.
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

void FloydSteinbergRgb3Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    FloydSteinbergScaledRgb(work, width, height, Threshold);
}
// The palette and the shift belong together: the largest index is 255 >> 6 = 3, so the table needs
// 256 >> 6 = 4 entries. The same relation holds for the methods below, up to 255 >> 2 = 63 for 18
// bit.
void FloydSteinbergRgb6Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    FloydSteinbergTable(work, width, height, halftone::kPalette4, 6);
}
void FloydSteinbergRgb9Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    FloydSteinbergTable(work, width, height, halftone::kPalette8, 5);
}
void FloydSteinbergRgb12Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    FloydSteinbergTable(work, width, height, halftone::kPalette16, 4);
}
void FloydSteinbergRgb15Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    FloydSteinbergTable(work, width, height, halftone::kPalette32, 3);
}
void FloydSteinbergRgb18Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    FloydSteinbergTable(work, width, height, halftone::kPalette64, 2);
}

void FloydSteinbergRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                        std::int32_t levelCount) {
    if (width <= 0 || height <= 0) return;
    // Leaves the picture unchanged for a count outside 1..256, and keeps zero out of the division
    // below.
    if (levelCount < 1 || levelCount > 256) return;
    const std::int32_t levels = levelCount;
    // Truncates, so the top level can fall short of 255: 7 gives a step of 36 and a top of 252,
    // and any count from 129 up gives a step of 1.
    const std::int32_t step = 256 / levelCount;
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
                const std::int32_t value = p[c] + *entry;
                std::int32_t level = value / step;
                if (level < 0) level = 0;
                // Bites where levels × step is below the value: with a count of 129, 255 is
                // written as 129 and the error is 126. On bright areas such errors build up from
                // pixel to pixel, hence LimitError below.
                if (level > levels) level = levels;
                std::int32_t output = level * step;
                // With a count of 2, level 2 is 256, which would wrap to 0 in a byte. The cut
                // comes before the error is taken, so the error is measured against the 255 that
                // is written.
                if (output > 255) output = 255;
                p[c] = static_cast<std::uint8_t>(output);
                SpreadRounded(entry, width, n, LimitError(value - output));
            }
        }
    }
}

void SierraMono(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    DiffuseMono(kSierra, 5, work, width, height);
}

void SierraLiteMono(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    DiffuseMono(kSierraLite, 2, work, width, height);
}

// Quantises as FloydSteinbergRgbN does, cuts and early returns included, and differs only in
// spreading the error with the ten Sierra taps.
void SierraRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                std::int32_t levelCount) {
    if (width <= 0 || height <= 0) return;
    if (levelCount < 1 || levelCount > 256) return;
    const std::int32_t levels = levelCount;
    const std::int32_t step = 256 / levelCount;
    Plane planes[3] = {ZeroPlane(width, height), ZeroPlane(width, height),
                       ZeroPlane(width, height)};
    std::uint8_t* p = work;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x, p += 3)
            for (int c = 0; c < 3; ++c) {
                // SpreadTaps works from the start of the plane and the coordinates, not from a
                // pointer to the entry, so the index is built from x and y here.
                std::int32_t* plane = planes[c].data();
                const std::int32_t value =
                    p[c] + plane[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                 static_cast<std::size_t>(x)];
                std::int32_t level = value / step;
                if (level < 0) level = 0;
                if (level > levels) level = levels;
                std::int32_t output = level * step;
                if (output > 255) output = 255;
                p[c] = static_cast<std::uint8_t>(output);
                SpreadTaps(kSierra, 5, plane, x, y, width, height, LimitError(value - output));
            }
}

}  // namespace reference
