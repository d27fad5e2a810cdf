// Sierra (three rows, 32nds) and Sierra Lite (two rows, quarters) error diffusion.
//
// Per-share rounding: every share is floor(weight × error / denominator), computed from the error
// on its own (the plain rule: error × (weight × 256) shifted right by log2(denominator) and then
// by 8, the same number); entries hold plain channel units and are read back as they are.
//
// Each row goes in two passes over its plane row, as in FloydSteinberg.cpp. The first treats the
// pixels in order; the only chain from one pixel to the next is the right-hand shares, kept in
// registers (the entry of x + 1 is what earlier rows left there plus the shares of x and x − 1,
// which are never stored), and each pixel's entry, once read, is overwritten with its error. The
// second pass adds the row's shares to the two rows below, each entry once: gathered from the
// errors, with the edge columns apart so the interior loop has no tests. The row two below holds
// nothing before, so its entries are written, not added to. Sums are of the same shares in another
// order and never leave 32 bits (each entry gathers at most its errors' magnitude plus one per
// share), so every value read is the one the plain loop reads.
#include <cstddef>
#include <cstdint>

#include "halftone/ErrorPlane.h"
#include "halftone/Halftone.h"

namespace halftone {
namespace {

// floor(e × k / 2^kShift) for |e| ≤ 2^30 in 32 bits: with e = 2^kShift q + r, 0 ≤ r < 2^kShift,
// it is k q + floor(k r / 2^kShift), and neither term overflows.
template <std::int32_t k, int kShift>
std::int32_t Share(std::int32_t e) {
    return k * (e >> kShift) + ((k * (e & ((1 << kShift) - 1))) >> kShift);
}

// ---- Three-row Sierra, 32nds ------------------------------------------------------------------
//
//            x    5    3
//  2    4    5    4    2
//       2    3    2

std::int32_t S2(std::int32_t e) {
    return e >> 4;
}  // floor(2e / 32)
std::int32_t S3(std::int32_t e) {
    return Share<3, 5>(e);
}
std::int32_t S4(std::int32_t e) {
    return e >> 3;
}  // floor(4e / 32)
std::int32_t S5(std::int32_t e) {
    return Share<5, 5>(e);
}

struct SierraFilter {
    static constexpr std::int32_t kRightWeight = 5, kRightShift = 5;

    // The right-hand shares on the row: next = floor(5 e(x) / 32) + floor(3 e(x − 1) / 32).
    struct Carry {
        std::int64_t next = 0;   // for x + 1
        std::int32_t after = 0;  // floor(3 e(x) / 32), for x + 2
        void Push(const Quantized& q) {
            next = std::int64_t{after} + q.right;
            after = S3(q.error);
        }
    };

    // What the row's errors e[0..width) push onto column x of the rows below, with the taps
    // beyond either end dropped.
    static std::int32_t OneBelowAt(const std::int32_t* e, std::int32_t x, std::int32_t width) {
        std::int32_t sum = S5(e[x]);
        if (x >= 1) sum += S4(e[x - 1]);
        if (x >= 2) sum += S2(e[x - 2]);
        if (x + 1 < width) sum += S4(e[x + 1]);
        if (x + 2 < width) sum += S2(e[x + 2]);
        return sum;
    }
    static std::int32_t TwoBelowAt(const std::int32_t* e, std::int32_t x, std::int32_t width) {
        std::int32_t sum = S3(e[x]);
        if (x >= 1) sum += S2(e[x - 1]);
        if (x + 1 < width) sum += S2(e[x + 1]);
        return sum;
    }

    static void Spread(const std::int32_t* e, std::int32_t* below, std::int32_t width,
                       bool oneBelow, bool twoBelow) {
        // Columns 0, 1 and the last two lack a tap; the interior has all of them.
        const std::int32_t lead = width < 2 ? width : 2;
        const std::int32_t tail = width - 2 > lead ? width - 2 : lead;
        if (oneBelow) {
            std::int32_t* b = below;
            for (std::int32_t x = 0; x < lead; ++x) b[x] += OneBelowAt(e, x, width);
            for (std::int32_t x = lead; x < tail; ++x)
                b[x] += S2(e[x - 2]) + S4(e[x - 1]) + S5(e[x]) + S4(e[x + 1]) + S2(e[x + 2]);
            for (std::int32_t x = tail; x < width; ++x) b[x] += OneBelowAt(e, x, width);
        }
        if (twoBelow) {
            std::int32_t* b = below + width;
            const std::int32_t first = width < 1 ? width : 1,
                               last = width - 1 > first ? width - 1 : first;
            for (std::int32_t x = 0; x < first; ++x) b[x] = TwoBelowAt(e, x, width);
            for (std::int32_t x = first; x < last; ++x)
                b[x] = S2(e[x - 1]) + S3(e[x]) + S2(e[x + 1]);
            for (std::int32_t x = last; x < width; ++x) b[x] = TwoBelowAt(e, x, width);
        }
    }
};

// ---- Sierra Lite, quarters --------------------------------------------------------------------
//
//       x    2
//  1    1

struct SierraLiteFilter {
    static constexpr std::int32_t kRightWeight = 2, kRightShift = 2;

    struct Carry {
        std::int64_t next = 0;  // floor(2 e(x) / 4), for x + 1
        void Push(const Quantized& q) { next = q.right; }
    };

    // below[x] = floor(e(x) / 4) + floor(e(x + 1) / 4); the row two below gets nothing.
    static void Spread(const std::int32_t* e, std::int32_t* below, std::int32_t width,
                       bool oneBelow, bool) {
        if (!oneBelow) return;
        for (std::int32_t x = 0; x < width - 1; ++x) below[x] = (e[x] >> 2) + (e[x + 1] >> 2);
        below[width - 1] = e[width - 1] >> 2;
    }
};

// ---- Rows -------------------------------------------------------------------------------------
//
// The row functions are kept out of line: inside the picture loop the compiler ran short of
// registers and put the chain's running shares on the stack. Each pixel's bytes are read one
// pixel ahead, before the bytes at hand are written: a read just behind a byte store to the same
// word waits for that store, and would so join the chain.

template <typename Filter>
[[gnu::noinline]] void MonoRow(const RoundedQuantizer<ThresholdRule>& quantizer, std::uint8_t* p,
                               std::int32_t* here, std::int32_t width, bool oneBelow,
                               bool twoBelow) {
    const RoundedQuantizer<ThresholdRule>* quantize =
        &quantizer;  // in a register: byte stores may alias
    typename Filter::Carry carry;
    std::int32_t gray = (p[0] + p[1] + p[2]) / 3;
    auto treat = [&](std::int32_t x, std::int32_t nextGray) {
        const Quantized q = (*quantize)(std::int64_t{gray} + here[x] + carry.next);
        std::uint8_t* b = p + 3 * static_cast<std::ptrdiff_t>(x);
        b[0] = b[1] = b[2] = static_cast<std::uint8_t>(q.output);
        here[x] = q.error;
        carry.Push(q);
        gray = nextGray;
    };
    for (std::int32_t x = 0; x + 1 < width; ++x) {
        const std::uint8_t* next = p + 3 * static_cast<std::ptrdiff_t>(x + 1);
        treat(x, (next[0] + next[1] + next[2]) / 3);
    }
    treat(width - 1, 0);
    Filter::Spread(here, here + width, width, oneBelow, twoBelow);
}

template <typename Filter>
void MonoRows(std::uint8_t* work, std::int32_t width, std::int32_t height, ErrorPlanes<1>& planes) {
    const RoundedQuantizer<ThresholdRule> quantize(ThresholdRule{}, Filter::kRightWeight,
                                                   Filter::kRightShift);
    const auto w = static_cast<std::size_t>(width);
    for (std::int32_t y = 0; y < height; ++y) {
        MonoRow<Filter>(quantize, work + 3 * w * static_cast<std::size_t>(y),
                        planes[0] + w * static_cast<std::size_t>(y), width, y + 1 < height,
                        y + 2 < height);
        planes.RowsDone(y + 1);
    }
}

// Each channel with its own plane, the three side by side so that their chains overlap. Here the
// bytes are read as they come: with three channels the registers do not stretch to reading ahead.
[[gnu::noinline]] void RgbRow(const RoundedQuantizer<LevelRule>& quantizer, std::uint8_t* p,
                              std::int32_t* here0, std::int32_t* here1, std::int32_t* here2,
                              std::int32_t width, bool oneBelow, bool twoBelow) {
    const RoundedQuantizer<LevelRule>* quantize = &quantizer;
    SierraFilter::Carry carry0, carry1, carry2;
    for (std::int32_t x = 0; x < width; ++x, p += 3) {
        const std::int64_t v0 = std::int64_t{p[0]} + here0[x], v1 = std::int64_t{p[1]} + here1[x],
                           v2 = std::int64_t{p[2]} + here2[x];
        const Quantized q0 = (*quantize)(v0 + carry0.next), q1 = (*quantize)(v1 + carry1.next),
                        q2 = (*quantize)(v2 + carry2.next);
        p[0] = static_cast<std::uint8_t>(q0.output);
        p[1] = static_cast<std::uint8_t>(q1.output);
        p[2] = static_cast<std::uint8_t>(q2.output);
        here0[x] = q0.error;
        here1[x] = q1.error;
        here2[x] = q2.error;
        carry0.Push(q0);
        carry1.Push(q1);
        carry2.Push(q2);
    }
    SierraFilter::Spread(here0, here0 + width, width, oneBelow, twoBelow);
    SierraFilter::Spread(here1, here1 + width, width, oneBelow, twoBelow);
    SierraFilter::Spread(here2, here2 + width, width, oneBelow, twoBelow);
}

void SierraRgbRows(std::uint8_t* work, std::int32_t width, std::int32_t height,
                   ErrorPlanes<3>& planes, const RoundedQuantizer<LevelRule>& quantize) {
    const auto w = static_cast<std::size_t>(width);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::size_t row = w * static_cast<std::size_t>(y);
        RgbRow(quantize, work + 3 * row, planes[0] + row, planes[1] + row, planes[2] + row, width,
               y + 1 < height, y + 2 < height);
        planes.RowsDone(y + 1);
    }
}

template <typename Filter>
void DiffuseMono(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return;
    ErrorPlanes<1> planes(width, height);
    if (!planes.Ok()) return;
    MonoRows<Filter>(work, width, height, planes);
}

}  // namespace

void SierraMono(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    DiffuseMono<SierraFilter>(work, width, height);
}

void SierraLiteMono(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    DiffuseMono<SierraLiteFilter>(work, width, height);
}

void SierraRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                std::int32_t levelCount) {
    if (width <= 0 || height <= 0) return;
    if (!IsLevelCount(levelCount)) return;  // the step 256 / N must be at least 1
    ErrorPlanes<3> planes(width, height);
    if (!planes.Ok()) return;
    const RoundedQuantizer<LevelRule> quantize(LevelRule{levelCount, 256 / levelCount},
                                               SierraFilter::kRightWeight,
                                               SierraFilter::kRightShift);
    SierraRgbRows(work, width, height, planes, quantize);
}

}  // namespace halftone
