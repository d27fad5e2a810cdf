// The rules as they read: the clamp, the nearest output, the strength, the shares by largest
// remainder, one pixel at a time in scan order.
#include "tests/halftone/reference/ReferenceConserving.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace reference {
namespace {

// round(a / d), halves away from zero.
std::int32_t Round(std::int64_t a, std::int64_t d) {
    // Works on the magnitude and puts the sign back afterwards, so halves go outwards on both
    // sides: -5 over 2 gives (10 + 2) / 4 = 3, then -3. d must be positive.
    const std::int64_t magnitude = (2 * (a < 0 ? -a : a) + d) / (2 * d);
    return static_cast<std::int32_t>(a < 0 ? -magnitude : magnitude);
}

// floor(a / d) for positive d. Division truncates towards zero, which is one too high for an
// inexact negative quotient: -7 / 16 gives 0, and as 0 * 16 > -7 it drops to -1.
std::int32_t Floor(std::int64_t a, std::int64_t d) {
    std::int64_t q = a / d;
    if (q * d > a) --q;
    return static_cast<std::int32_t>(q);
}

// The byte of the nearest rung of value (0 ≤ value ≤ the top rung's byte).
std::int32_t NearestRung(std::int32_t value, std::int32_t levelCount) {
    // The rungs are the multiples of the truncated step, 0 to levelCount, cut to 255: 4 gives 0,
    // 64, 128, 192, 255, while 100 has step 2 and ends at 200.
    const std::int32_t step = 256 / levelCount;
    std::int32_t best = 0;
    for (std::int32_t k = 0; k <= levelCount; ++k) {
        const std::int32_t rung = std::min(k * step, 255);
        // Strictly nearer only: of two equally near, the lower stays.
        if (std::abs(rung - value) < std::abs(best - value)) best = rung;
    }
    return best;
}

}  // namespace

// Floors every share, then hands out single units until the sum is the rounded total for the
// present taps. With weights 7, 3, 5, 1 over 16 and error 10, the floors are 4, 1, 3, 0 and the
// remainders 6, 14, 2, 10; the total is 10, so the second and fourth taps get one more each: 4, 2,
// 3, 1.
std::vector<std::int32_t> ConservingShares(const halftone::FilterTaps& filter,
                                           const std::vector<bool>& present, std::int32_t error) {
    const std::size_t taps = filter.taps.size();
    const std::int32_t d = filter.denominator;
    std::vector<std::int32_t> shares(taps, 0), remainders(taps, 0);
    std::vector<std::size_t> order;
    std::int64_t weights = 0, bases = 0;
    for (std::size_t t = 0; t < taps; ++t) {
        // An absent tap adds nothing to weights, so its part of the error is dropped at the edge
        // and not moved to the other taps.
        if (!present[t]) continue;
        const std::int64_t product = std::int64_t{error} * filter.taps[t].weight;
        shares[t] = Floor(product, d);
        remainders[t] = static_cast<std::int32_t>(product - std::int64_t{shares[t]} * d);
        weights += filter.taps[t].weight;
        bases += shares[t];
        order.push_back(t);
    }
    const std::int64_t passed = Round(std::int64_t{error} * weights, d);
    // Largest remainders first; of equal ones, the first in tap order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return remainders[a] > remainders[b]; });
    // Remainders lie in 0..d-1, so passed - bases is never negative nor more than the number of
    // present taps, and the index stays inside order. With no tap present it is 0.
    for (std::int64_t u = 0; u < passed - bases; ++u) ++shares[order[static_cast<std::size_t>(u)]];
    return shares;
}

void Conserving(const halftone::FilterTaps& filter, std::int32_t levelCount, std::int32_t strength,
                std::uint8_t* work, std::int32_t width, std::int32_t height, ConservingTrace* trace,
                int channel, bool serpentine) {
    // The three checks return before work or trace is touched. levelCount 0 has to pass the second
    // one, as it selects black and white.
    if (width <= 0 || height <= 0) return;
    if (levelCount != 0 && (levelCount < 1 || levelCount > 256)) return;
    if (strength < 0 || strength > 100) return;
    const int planes = levelCount == 0 ? 1 : 3;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::vector<std::int32_t>> plane(planes, std::vector<std::int32_t>(pixels, 0));
    if (trace) trace->entries.assign(pixels, 0), trace->errors.assign(pixels, 0);
    // The byte of the highest rung, which for 100 levels is only 200. Brightness above it is
    // clamped away below and never becomes error.
    const std::int32_t top = levelCount == 0 ? 255 : std::min(levelCount * (256 / levelCount), 255);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t n = 0; n < width; ++n) {
            const std::int32_t dir = serpentine && y % 2 == 1 ? -1 : 1;
            const std::int32_t x = dir > 0 ? n : width - 1 - n;
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            std::uint8_t* pixel = work + 3 * i;
            std::vector<bool> present(filter.taps.size());
            // Only the sides and the bottom are tested, so the taps must point to pixels the scan
            // has yet to reach. The result serves every channel of the pixel.
            for (std::size_t t = 0; t < filter.taps.size(); ++t) {
                const halftone::Tap& tap = filter.taps[t];
                const std::int32_t tx = x + dir * tap.dx;
                present[t] = tx >= 0 && tx < width && y + tap.dy < height;
            }
            for (int c = 0; c < planes; ++c) {
                const std::int32_t base =
                    planes == 1 ? (pixel[0] + pixel[1] + pixel[2]) / 3 : pixel[c];
                const std::int32_t sum = base + plane[c][i];
                // Clamped before the error is taken: base 250 with entry 20 becomes 255, gives 255
                // and passes on nothing.
                const std::int32_t value = std::clamp(sum, 0, top);
                const std::int32_t out =
                    planes == 1 ? (value >= 128 ? 255 : 0) : NearestRung(value, levelCount);
                // The strength scales the error before it is shared, so the shares conserve the
                // scaled error: 101 at 50 percent is 50.5, rounded to 51.
                const std::int32_t error = Round(std::int64_t{value - out} * strength, 100);
                if (trace && (planes == 1 || c == channel)) {
                    trace->entries[i] = plane[c][i];
                    trace->errors[i] = error;
                }
                const std::vector<std::int32_t> shares = ConservingShares(filter, present, error);
                for (std::size_t t = 0; t < shares.size(); ++t)
                    if (present[t])
                        plane[c][i + static_cast<std::size_t>(filter.taps[t].dy) * width +
                                 dir * filter.taps[t].dx] += shares[t];
                if (planes == 1)
                    pixel[0] = pixel[1] = pixel[2] = static_cast<std::uint8_t>(out);
                else
                    pixel[c] = static_cast<std::uint8_t>(out);
            }
        }
}

}  // namespace reference
