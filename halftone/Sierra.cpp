// Sierra (three rows, 32nds) and Sierra Lite (two rows, quarters) error diffusion.
//
// Per-share rounding: every share is floor(weight × error / denominator), computed from the error
// on its own as error × (weight × 256) shifted right by log2(denominator) and then by 8; entries
// hold plain channel units and are read back as they are.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include "halftone/ErrorPlane.h"
#include "halftone/Halftone.h"

namespace halftone {
namespace {

struct Tap {
    int dx, dy, weight;
};

// Denominator 32.
constexpr Tap kSierra[] = {
    {1, 0, 5}, {2, 0, 3},                                              //
    {-2, 1, 2}, {-1, 1, 4}, {0, 1, 5}, {1, 1, 4}, {2, 1, 2},           //
    {-1, 2, 2}, {0, 2, 3}, {1, 2, 2},                                  //
};
// Denominator 4.
constexpr Tap kSierraLite[] = {{1, 0, 2}, {-1, 1, 1}, {0, 1, 1}};

// Room around a pixel: columns to its left and right, rows below it. Counting room rather than
// testing x + 2 < width keeps every test free of overflow.
struct Room {
    std::int32_t left, right, below;
};

// The room a filter's farthest targets need.
template <std::size_t N>
constexpr Room Reach(const Tap (&taps)[N]) {
    Room reach{0, 0, 0};
    for (const Tap& tap : taps) {
        if (-tap.dx > reach.left) reach.left = -tap.dx;
        if (tap.dx > reach.right) reach.right = tap.dx;
        if (tap.dy > reach.below) reach.below = tap.dy;
    }
    return reach;
}

template <const auto& Taps, int DenominatorShift>
struct Filter {
    // Adds the shares of error that land inside the picture; the others are dropped, never
    // carried to the other end of a row or to another row.
    static void Spread(std::int32_t* entry, std::ptrdiff_t width, Room room, std::int32_t error) {
        constexpr Room kReach = Reach(Taps);
        if (room.left >= kReach.left && room.right >= kReach.right && room.below >= kReach.below) {
            // Away from the edges every target exists: no tests, and the loop unrolled.
            SpreadAll(entry, width, error, std::make_index_sequence<std::size(Taps)>());
            return;
        }
        for (const Tap& tap : Taps) {
            if (tap.dy > room.below || tap.dx > room.right || -tap.dx > room.left) continue;
            entry[tap.dy * width + tap.dx] += Share(tap, error);
        }
    }

private:
    // Errors are held within ±kErrorLimit only, so the product is taken in 64 bits; the share then
    // fits 32 bits again.
    static std::int32_t Share(const Tap& tap, std::int32_t error) {
        return static_cast<std::int32_t>(((std::int64_t{error} * (tap.weight * 256)) >> DenominatorShift) >> 8);
    }
    template <std::size_t... K>
    static void SpreadAll(std::int32_t* entry, std::ptrdiff_t width, std::int32_t error, std::index_sequence<K...>) {
        ((entry[Taps[K].dy * width + Taps[K].dx] += Share(Taps[K], error)), ...);
    }
};

using SierraFilter = Filter<kSierra, 5>;
using SierraLiteFilter = Filter<kSierraLite, 2>;

// Black and white from the plain mean of the three bytes; 128 counts as white.
template <typename F>
void DiffuseMono(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return;
    const ErrorPlanes<1> planes(width, height);
    if (!planes.Ok()) return;
    std::uint8_t* p = work;
    std::size_t i = 0;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x, ++i, p += 3) {
            std::int32_t* entry = planes[0] + i;
            const std::int32_t value = (p[0] + p[1] + p[2]) / 3 + *entry;
            const std::int32_t output = value >= 128 ? 255 : 0;
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(output);
            F::Spread(entry, width, {x, width - 1 - x, height - 1 - y}, LimitError(value - output));
        }
    }
}

}  // namespace

void SierraMono(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    DiffuseMono<SierraFilter>(work, width, height);
}

void SierraLiteMono(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    DiffuseMono<SierraLiteFilter>(work, width, height);
}

void SierraRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height, std::int32_t levelCount) {
    if (width <= 0 || height <= 0) return;
    if (levelCount < 1 || levelCount > 256) return;  // the step 256 / N must be at least 1
    const std::int32_t levels = levelCount;
    const std::int32_t step = 256 / levelCount;
    const ErrorPlanes<3> planes(width, height);
    if (!planes.Ok()) return;
    std::uint8_t* p = work;
    std::size_t i = 0;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x, ++i, p += 3) {
            const Room room{x, width - 1 - x, height - 1 - y};
            for (int c = 0; c < 3; ++c) {
                std::int32_t* entry = planes[c] + i;
                const std::int32_t value = p[c] + *entry;
                std::int32_t level = value / step;  // truncates toward zero
                if (level < 0) level = 0;
                if (level > levels) level = levels;  // the top level is N, not N − 1
                std::int32_t output = level * step;
                if (output > 255) output = 255;
                p[c] = static_cast<std::uint8_t>(output);
                SierraFilter::Spread(entry, width, room, LimitError(value - output));  // against the value written
            }
        }
    }
}

}  // namespace halftone
