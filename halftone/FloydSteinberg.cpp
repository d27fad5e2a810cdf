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
#include "halftone/PackedOutput.h"
#include "halftone/Palettes.h"

namespace halftone {
namespace {

// ---- Scaled accumulation ----------------------------------------------------------------------

// Values a pixel can reach: byte + (entry >> 8) with every entry within ±127 × 256.
constexpr std::int32_t kScaledLow = -127;
constexpr std::int32_t kScaledHigh = 255 + 127;

// What the rule makes of each value: the right share already multiplied out, and the error and
// the byte written packed as error × 256 + output, which is what the first pass leaves in the
// plane entry it has consumed (see below). The right shares of all values first, then the packed
// entries, in one array, so that a value indexes both straight from one register, with no
// address arithmetic on the chain.
constexpr std::int32_t kScaledCount = kScaledHigh - kScaledLow + 1;

struct ScaledTable {
    std::int32_t entries[2 * kScaledCount];

    // The right share of value 0; its packed entry lies kScaledCount further.
    constexpr const std::int32_t* Zero() const { return entries - kScaledLow; }

    // The induction the range rests on: if every error so far lies within ±127, an entry (at most
    // 256ths adding up to 256 of them) lies within ±127 × 256 and a value within the table; and
    // each value of the table again gives an error within ±127.
    constexpr bool ErrorsStayWithin127() const {
        for (std::int32_t i = kScaledCount; i < 2 * kScaledCount; ++i)
            if ((entries[i] >> 8) < -127 || (entries[i] >> 8) > 127) return false;
        return true;
    }
};

template <typename Rule>
constexpr ScaledTable MakeScaledTable(Rule rule) {
    ScaledTable table{};
    for (std::int32_t value = kScaledLow; value <= kScaledHigh; ++value) {
        const std::int32_t output = rule(value);
        const std::int32_t error = value - output;
        table.entries[value - kScaledLow] = error * 112;
        table.entries[kScaledCount + value - kScaledLow] = error * 256 + output;
    }
    return table;
}

// The table rule: the value is cut to 0..255 for the lookup only; the error keeps the excess.
template <const auto& kPalette, int kShift>
struct PaletteRule {
    constexpr std::int32_t operator()(std::int32_t value) const {
        const std::int32_t clamped = value < 0 ? 0 : value > 255 ? 255 : value;
        return kPalette[clamped >> kShift];
    }
};

template <typename Rule>
inline constexpr ScaledTable kScaled = MakeScaledTable(Rule{});

static_assert(kScaled<ThresholdRule>.ErrorsStayWithin127());
static_assert(kScaled<PaletteRule<kPalette4, 6>>.ErrorsStayWithin127());
static_assert(kScaled<PaletteRule<kPalette8, 5>>.ErrorsStayWithin127());
static_assert(kScaled<PaletteRule<kPalette16, 4>>.ErrorsStayWithin127());
static_assert(kScaled<PaletteRule<kPalette32, 3>>.ErrorsStayWithin127());
static_assert(kScaled<PaletteRule<kPalette64, 2>>.ErrorsStayWithin127());

// Each row goes in passes over the plane row. The first treats the pixels in order; the only
// chain from one pixel to the next is a channel's right share, which stays in a register (the
// entry of x + 1 is what the row above left there plus that share, so it is never stored). Each
// pixel's entry, read once, is then overwritten with the pixel's error, here packed with its
// output byte as error × 256 + output. The second pass turns the row's errors into the next row's
// entries, each written once, when all three of its shares are known (that row holds nothing
// before): a loop without a chain, which the compiler vectorises. The third writes the row's
// bytes from the low bytes of the entries: written in the first pass, right beside the bytes it
// still reads, they held up those reads and so the chain. Sums are of the same shares in another
// order and never leave 32 bits, so every value read is the one the plain loop reads.

// below[x] = 48 e(x + 1) + 80 e(x) + 16 e(x − 1), the shares beyond either end dropped; the
// entries hold error × 256 + output.
struct ScaledSpread {
    static constexpr bool kOutputLater = true;

    static void Spread(const std::int32_t* packed, std::int32_t* below, std::int32_t width) {
        auto e = [packed](std::int32_t x) { return packed[x] >> 8; };
        if (width == 1) {
            below[0] = e(0) * 80;
            return;
        }
        below[0] = e(1) * 48 + e(0) * 80;
        for (std::int32_t x = 1; x < width - 1; ++x)
            below[x] = e(x + 1) * 48 + e(x) * 80 + e(x - 1) * 16;
        below[width - 1] = e(width - 1) * 80 + e(width - 2) * 16;
    }
};

struct ScaledScheme : ScaledSpread {
    const std::int32_t* table;  // ScaledTable::Zero(): a local copy, since byte stores may alias

    // The value is input + (entry >> 8); adding the input in 256ths leaves the shift unchanged
    // and takes that addition off the chain. Returns error × 256 + output.
    std::int32_t Treat(std::int64_t& right, std::int32_t input, std::int32_t here) const {
        const std::int64_t value = (std::int64_t{here} + std::int64_t{input} * 256 + right) >> 8;
        right = table[value];
        return table[value + kScaledCount];
    }
};

// The black-and-white rule by arithmetic, for the one chain of the mono rows, where it is shorter
// than a table: whether the value reaches 128 is read off the sum in 256ths itself, beside the
// shift, as an all-ones mask (no branch: the outcome is as good as random), and the right share
// is 112 × value less 112 × 255 for white. The colour rows take the table instead: with three
// such chains side by side the registers ran out, and one channel's running share went through
// the stack, a store and a load on its chain for every pixel.
struct ThresholdScheme : ScaledSpread {
    static std::int32_t Treat(std::int64_t& right, std::int32_t input, std::int32_t here) {
        const std::int64_t sum = std::int64_t{here} + std::int64_t{input} * 256 + right;
        const std::int64_t value = sum >> 8;
        const std::int64_t white = (128 * 256 - 1 - sum) >> 63;  // −1 where value >= 128, else 0
        right = value * 112 - (white & (255 * 112));
        // (value − 255) × 256 + 255 for white, value × 256 for black
        return static_cast<std::int32_t>(value * 256 - (white & (255 * 256 - 255)));
    }
};

// ---- Per-share rounding -----------------------------------------------------------------------

// floor(e × k / 16) for |e| ≤ 2^30 in 32 bits: with e = 16 q + r, 0 ≤ r < 16, it is
// k q + floor(k r / 16), and neither term overflows. (The plain rule multiplies by k × 256 in
// 64 bits and shifts by 12: the same number.)
template <std::int32_t k>
std::int32_t Sixteenths(std::int32_t e) {
    return k * (e >> 4) + ((k * (e & 15)) >> 4);
}

struct RoundedScheme {
    static constexpr bool kOutputLater = false;  // the errors take all 32 bits

    const RoundedQuantizer<LevelRule>& quantize;

    std::int32_t Treat(std::int64_t& right, std::int32_t input, std::int32_t here,
                       std::uint8_t& output) const {
        const Quantized q = quantize(std::int64_t{input} + here + right);
        output = static_cast<std::uint8_t>(q.output);
        right = q.right;
        return q.error;
    }

    static void Spread(const std::int32_t* e, std::int32_t* below, std::int32_t width) {
        if (width == 1) {
            below[0] = Sixteenths<5>(e[0]);
            return;
        }
        below[0] = Sixteenths<3>(e[1]) + Sixteenths<5>(e[0]);
        for (std::int32_t x = 1; x < width - 1; ++x)
            below[x] = Sixteenths<3>(e[x + 1]) + Sixteenths<5>(e[x]) + (e[x - 1] >> 4);
        below[width - 1] = Sixteenths<5>(e[width - 1]) + (e[width - 2] >> 4);
    }
};

// ---- Rows -------------------------------------------------------------------------------------

// The row functions are kept out of line: inside the picture loop the compiler ran short of
// registers and put the chain's running shares on the stack.

// Black and white from the truncated mean; here is the row's plane row, here + width the next.
template <typename Scheme>
[[gnu::noinline]] void MonoRow(const Scheme scheme, std::uint8_t* p, std::int32_t* here,
                               std::int32_t width, bool rowBelow) {
    static_assert(Scheme::kOutputLater);
    std::int64_t right = 0;
    for (std::int32_t x = 0; x < width; ++x) {
        const std::uint8_t* q = p + 3 * static_cast<std::ptrdiff_t>(x);
        here[x] = scheme.Treat(right, (q[0] + q[1] + q[2]) / 3, here[x]);
    }
    if (rowBelow) Scheme::Spread(here, here + width, width);
    WriteGrayFromPacked(p, here, width);
}

// Each channel with its own plane, the three side by side so that their chains overlap.
template <typename Scheme>
[[gnu::noinline]] void RgbRow(const Scheme scheme, std::uint8_t* p, std::int32_t* here0,
                              std::int32_t* here1, std::int32_t* here2, std::int32_t width,
                              bool rowBelow) {
    std::int64_t right0 = 0, right1 = 0, right2 = 0;
    if constexpr (Scheme::kOutputLater) {
        for (std::int32_t x = 0; x < width; ++x) {
            // All reads before the writes: a read of one plane just behind a write to another at
            // nearly the same place in its page waits for that write (see ErrorPlanes).
            const std::uint8_t* q = p + 3 * static_cast<std::ptrdiff_t>(x);
            const std::int32_t in0 = q[0], in1 = q[1], in2 = q[2];
            const std::int32_t entry0 = here0[x], entry1 = here1[x], entry2 = here2[x];
            here0[x] = scheme.Treat(right0, in0, entry0);
            here1[x] = scheme.Treat(right1, in1, entry1);
            here2[x] = scheme.Treat(right2, in2, entry2);
        }
    } else {
        // The errors take all 32 bits, so the bytes are written here; reading the next pixel's
        // bytes ahead of those writes ran the registers out.
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* q = p + 3 * static_cast<std::ptrdiff_t>(x);
            const std::int32_t in0 = q[0], in1 = q[1], in2 = q[2];
            const std::int32_t entry0 = here0[x], entry1 = here1[x], entry2 = here2[x];
            here0[x] = scheme.Treat(right0, in0, entry0, q[0]);
            here1[x] = scheme.Treat(right1, in1, entry1, q[1]);
            here2[x] = scheme.Treat(right2, in2, entry2, q[2]);
        }
    }
    if (rowBelow) {
        Scheme::Spread(here0, here0 + width, width);
        Scheme::Spread(here1, here1 + width, width);
        Scheme::Spread(here2, here2 + width, width);
    }
    if constexpr (Scheme::kOutputLater) WriteRgbFromPacked(p, here0, here1, here2, width);
}

template <typename Scheme>
void DiffuseMono(const Scheme& scheme, ErrorPlanes<1>& planes, std::uint8_t* work,
                 std::int32_t width, std::int32_t height) {
    const auto w = static_cast<std::size_t>(width);
    for (std::int32_t y = 0; y < height; ++y) {
        MonoRow(scheme, work + 3 * w * static_cast<std::size_t>(y),
                planes[0] + w * static_cast<std::size_t>(y), width, y + 1 < height);
        planes.RowsDone(y + 1);
    }
}

template <typename Scheme>
void DiffuseRgb(const Scheme& scheme, ErrorPlanes<3>& planes, std::uint8_t* work,
                std::int32_t width, std::int32_t height) {
    const auto w = static_cast<std::size_t>(width);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::size_t row = w * static_cast<std::size_t>(y);
        RgbRow(scheme, work + 3 * row, planes[0] + row, planes[1] + row, planes[2] + row, width,
               y + 1 < height);
        planes.RowsDone(y + 1);
    }
}

template <typename Scheme>
void FloydSteinbergScaledRgb(std::uint8_t* work, std::int32_t width, std::int32_t height,
                             Scheme scheme) {
    if (width <= 0 || height <= 0) return;
    ErrorPlanes<3> planes(width, height);
    if (!planes.Ok()) return;
    DiffuseRgb(scheme, planes, work, width, height);
}

template <typename Rule>
ScaledScheme TableScheme() {
    return {{}, kScaled<Rule>.Zero()};
}

}  // namespace

void FloydSteinbergMono(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return;
    ErrorPlanes<1> planes(width, height);
    if (!planes.Ok()) return;
    DiffuseMono(ThresholdScheme{}, planes, work, width, height);
}

void FloydSteinbergRgb3Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    FloydSteinbergScaledRgb(work, width, height, TableScheme<ThresholdRule>());
}
void FloydSteinbergRgb6Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    FloydSteinbergScaledRgb(work, width, height, TableScheme<PaletteRule<kPalette4, 6>>());
}
void FloydSteinbergRgb9Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    FloydSteinbergScaledRgb(work, width, height, TableScheme<PaletteRule<kPalette8, 5>>());
}
void FloydSteinbergRgb12Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    FloydSteinbergScaledRgb(work, width, height, TableScheme<PaletteRule<kPalette16, 4>>());
}
void FloydSteinbergRgb15Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    FloydSteinbergScaledRgb(work, width, height, TableScheme<PaletteRule<kPalette32, 3>>());
}
void FloydSteinbergRgb18Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    FloydSteinbergScaledRgb(work, width, height, TableScheme<PaletteRule<kPalette64, 2>>());
}

void FloydSteinbergRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                        std::int32_t levelCount) {
    if (width <= 0 || height <= 0) return;
    if (levelCount < 1 || levelCount > 256) return;  // the step 256 / N must be at least 1
    ErrorPlanes<3> planes(width, height);
    if (!planes.Ok()) return;
    // The right share is floor(7 e / 16), the plain rule's (e × 1792) >> 12.
    const RoundedQuantizer<LevelRule> quantize(LevelRule{levelCount, 256 / levelCount}, 7, 4);
    DiffuseRgb(RoundedScheme{quantize}, planes, work, width, height);
}

}  // namespace halftone
