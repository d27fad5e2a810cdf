// Floyd–Steinberg error diffusion: 7/16 right, 3/16 lower left, 5/16 below, 1/16 lower right.
//
// Two error schemes, on purpose:
// - scaled accumulation (mono, 3-bit and the table methods): the shares are added unrounded in
//   256ths, and an entry is read once, as entry >> 8, when its pixel is reached;
// - per-share rounding (N levels): each share is rounded down on its own, in channel units, and
//   an entry is read back as it is.

#include <cstddef>
#include <cstdint>

#include "halftone/DiffusionFilters.h"
#include "halftone/DiffusionRows.h"
#include "halftone/DiffusionStream.h"
#include "halftone/Halftone.h"
#include "halftone/PackedOutput.h"
#include "halftone/Palettes.h"
#include "halftone/Quantizers.h"
#include "halftone/RollingRows.h"
#include "halftone/RoundedKernel.h"
#include "halftone/ScanDiffusion.h"

namespace halftone {
namespace {

// ---- Scaled accumulation ----------------------------------------------------------------------

// A share in 256ths of the channel unit: the weight over 16, times 256, unrounded.
static_assert(256 % kFloydSteinberg.denominator == 0);
template <std::int32_t kWeight>
constexpr std::int32_t kScaledWeight = kWeight*(256 / kFloydSteinberg.denominator);

constexpr std::int32_t kScaledRight = kScaledWeight<kFloydSteinberg.Weight(1, 0)>;
static_assert(kScaledRight == 112);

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
        table.entries[value - kScaledLow] = error * kScaledRight;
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

// The shares of the scaled rows: from entries that hold error × 256 + output.
struct ScaledShares {
    template <std::int32_t kWeight>
    static std::int32_t Of(std::int32_t packed) {
        return (packed >> 8) * kScaledWeight<kWeight>;
    }
};

// The next row's entries that the span completes, from this row's packed errors; that row holds
// nothing before.
template <int kPlanes>
[[gnu::always_inline]] inline void SpreadScaled(const std::int32_t* packed, std::int32_t* below,
                                                const DiffusionRow<kPlanes, 1>& row) {
    const std::int32_t* const sources[1] = {packed};
    SpreadSpan<kFloydSteinberg, 1, ScaledShares>(sources, below, row.width, row.first, row.end);
}

struct ScaledScheme {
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
// is 112 × value less 112 × 255 for white (112 = 7/16 in 256ths). The colour rows take the table
// instead: with three such chains side by side the registers ran out, and one channel's running
// share went through the stack, a store and a load on its chain for every pixel.
struct ThresholdScheme {
    static std::int32_t Treat(std::int64_t& right, std::int32_t input, std::int32_t here) {
        const std::int64_t sum = std::int64_t{here} + std::int64_t{input} * 256 + right;
        const std::int64_t value = sum >> 8;
        const std::int64_t white = (128 * 256 - 1 - sum) >> 63;  // −1 where value >= 128, else 0
        right = value * kScaledRight - (white & (255 * kScaledRight));
        // (value − 255) × 256 + 255 for white, value × 256 for black
        return static_cast<std::int32_t>(value * 256 - (white & (255 * 256 - 255)));
    }
};

// ---- Options ----------------------------------------------------------------------------------

// With the serpentine scan or linear light the methods run on the scan, by these same rules: the
// scaled accumulation (or per-share floor for N levels), unclamped, each its own quantiser. The
// table functions have no linear light: their tables are of bytes.
ScanMethod Scanned(ScanShares shares, ScanOutput output, const MethodOptions& options,
                   std::int32_t levelCount = 0, std::span<const std::uint8_t> table = {}) {
    ScanMethod method;
    method.filter = kFloydSteinberg.Taps();
    method.shares = shares;
    method.output = output;
    method.levelCount = levelCount;
    method.table = table;
    method.options = options;
    if (output == ScanOutput::kTable) method.options.linear = false;
    return method;
}

ScanMethod ScannedTable(std::span<const std::uint8_t> table, const MethodOptions& options) {
    return Scanned(ScanShares::kScaled, ScanOutput::kTable, options, 0, table);
}

bool ScansTable(const MethodOptions& options) {
    return options.serpentine;
}

// ---- Rows -------------------------------------------------------------------------------------

// The row steps are always inlined into the driver's copies for each kind of vectors, which stay
// out of line (see ErrorRows::Run).

using MonoRow = DiffusionRow<1, 1>;
using RgbRow = DiffusionRow<3, 1>;

// Black and white from the truncated mean; right is the row's running share.
[[gnu::always_inline]] inline void ScaledMonoSpan(const MonoRow& row, std::int64_t& rowRight) {
    std::uint8_t* const p = row.pixels;
    std::int32_t* const here = row.entries[0][0];
    const std::int32_t end = row.end;
    std::int64_t right = rowRight;  // a local: byte stores may alias the caller's
    for (std::int32_t x = row.first; x < end; ++x) {
        const std::uint8_t* q = p + 3 * static_cast<std::ptrdiff_t>(x);
        here[x] = ThresholdScheme::Treat(right, (q[0] + q[1] + q[2]) / 3, here[x]);
    }
    rowRight = right;
    if (row.entries[1][0]) SpreadScaled(here, row.entries[1][0], row);
    WriteGrayFromPacked(p + 3 * static_cast<std::ptrdiff_t>(row.first), here + row.first,
                        end - row.first);
}

// Each channel with its own plane, the three side by side so that their chains overlap; the bytes
// go out from the packed entries after the chain.
[[gnu::always_inline]] inline void ScaledRgbSpan(const ScaledScheme scheme, const RgbRow& row,
                                                 std::int64_t (&rowRight)[3]) {
    std::uint8_t* const p = row.pixels;
    std::int32_t* const here0 = row.entries[0][0];
    std::int32_t* const here1 = row.entries[0][1];
    std::int32_t* const here2 = row.entries[0][2];
    const std::int32_t end = row.end;
    std::int64_t right0 = rowRight[0], right1 = rowRight[1], right2 = rowRight[2];
    for (std::int32_t x = row.first; x < end; ++x) {
        // All reads before the writes: a read of one plane just behind a write to another at
        // nearly the same place in its page waits for that write (see ErrorRing).
        const std::uint8_t* q = p + 3 * static_cast<std::ptrdiff_t>(x);
        const std::int32_t in0 = q[0], in1 = q[1], in2 = q[2];
        const std::int32_t entry0 = here0[x], entry1 = here1[x], entry2 = here2[x];
        here0[x] = scheme.Treat(right0, in0, entry0);
        here1[x] = scheme.Treat(right1, in1, entry1);
        here2[x] = scheme.Treat(right2, in2, entry2);
    }
    rowRight[0] = right0;
    rowRight[1] = right1;
    rowRight[2] = right2;
    if (row.entries[1][0]) {
        SpreadScaled(here0, row.entries[1][0], row);
        SpreadScaled(here1, row.entries[1][1], row);
        SpreadScaled(here2, row.entries[1][2], row);
    }
    const std::ptrdiff_t first = row.first;
    WriteRgbFromPacked(p + 3 * first, here0 + first, here1 + first, here2 + first, end - row.first);
}

// The row steps: each row's running shares, from one span to the next.
struct ScaledMonoRow {
    std::int64_t right = 0;

    [[gnu::always_inline]] void operator()(const MonoRow& row) { ScaledMonoSpan(row, right); }
};

struct ScaledRgbRow {
    ScaledScheme scheme;
    std::int64_t right[3] = {};

    [[gnu::always_inline]] void operator()(const RgbRow& row) { ScaledRgbSpan(scheme, row, right); }
};

template <typename Rule>
Diffusion ScaledRgb(std::uint8_t* work, std::int32_t width, std::int32_t height,
                    PlaneAllocator& planes) {
    const ScaledScheme scheme{kScaled<Rule>.Zero()};
    return DiffuseRows<kFloydSteinberg, 3>(work, width, height, planes,
                                           [scheme] { return ScaledRgbRow{scheme}; });
}

template <typename Rule>
std::unique_ptr<DiffusionStream> StreamScaledRgb(std::int32_t width, std::int32_t height,
                                                 std::int32_t bandRows) {
    const ScaledScheme scheme{kScaled<Rule>.Zero()};
    return RollRows<kFloydSteinberg, 3>(width, height, bandRows,
                                        [scheme] { return ScaledRgbRow{scheme}; });
}

}  // namespace

Diffusion FloydSteinbergMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                             PlaneAllocator& planes) {
    return DiffuseRows<kFloydSteinberg, 1>(work, width, height, planes,
                                           [] { return ScaledMonoRow{}; });
}

Diffusion FloydSteinbergRgb3Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                PlaneAllocator& planes) {
    return ScaledRgb<ThresholdRule>(work, width, height, planes);
}
Diffusion FloydSteinbergRgb6Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                PlaneAllocator& planes) {
    return ScaledRgb<PaletteRule<kPalette4, 6>>(work, width, height, planes);
}
Diffusion FloydSteinbergRgb9Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                PlaneAllocator& planes) {
    return ScaledRgb<PaletteRule<kPalette8, 5>>(work, width, height, planes);
}
Diffusion FloydSteinbergRgb12Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                 PlaneAllocator& planes) {
    return ScaledRgb<PaletteRule<kPalette16, 4>>(work, width, height, planes);
}
Diffusion FloydSteinbergRgb15Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                 PlaneAllocator& planes) {
    return ScaledRgb<PaletteRule<kPalette32, 3>>(work, width, height, planes);
}
Diffusion FloydSteinbergRgb18Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                 PlaneAllocator& planes) {
    return ScaledRgb<PaletteRule<kPalette64, 2>>(work, width, height, planes);
}

// Per-share rounding, as the Sierra filters (see RoundedRows.h).
Diffusion FloydSteinbergRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                             std::int32_t levelCount, PlaneAllocator& planes) {
    return RoundedKernel<kFloydSteinberg>::RgbN(work, width, height, levelCount, planes);
}

void FloydSteinbergMono(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    (void)FloydSteinbergMono(work, width, height, SystemPlanes());
}
void FloydSteinbergRgb3Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    (void)FloydSteinbergRgb3Bit(work, width, height, SystemPlanes());
}
void FloydSteinbergRgb6Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    (void)FloydSteinbergRgb6Bit(work, width, height, SystemPlanes());
}
void FloydSteinbergRgb9Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    (void)FloydSteinbergRgb9Bit(work, width, height, SystemPlanes());
}
void FloydSteinbergRgb12Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    (void)FloydSteinbergRgb12Bit(work, width, height, SystemPlanes());
}
void FloydSteinbergRgb15Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    (void)FloydSteinbergRgb15Bit(work, width, height, SystemPlanes());
}
void FloydSteinbergRgb18Bit(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    (void)FloydSteinbergRgb18Bit(work, width, height, SystemPlanes());
}
void FloydSteinbergRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                        std::int32_t levelCount) {
    (void)FloydSteinbergRgbN(work, width, height, levelCount, SystemPlanes());
}

// The same row steps over rolling rows (see RollingRows.h).
std::unique_ptr<DiffusionStream> StreamFloydSteinbergMono(std::int32_t width, std::int32_t height,
                                                          std::int32_t bandRows) {
    return RollRows<kFloydSteinberg, 1>(width, height, bandRows, [] { return ScaledMonoRow{}; });
}
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb3Bit(std::int32_t width,
                                                             std::int32_t height,
                                                             std::int32_t bandRows) {
    return StreamScaledRgb<ThresholdRule>(width, height, bandRows);
}
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb6Bit(std::int32_t width,
                                                             std::int32_t height,
                                                             std::int32_t bandRows) {
    return StreamScaledRgb<PaletteRule<kPalette4, 6>>(width, height, bandRows);
}
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb9Bit(std::int32_t width,
                                                             std::int32_t height,
                                                             std::int32_t bandRows) {
    return StreamScaledRgb<PaletteRule<kPalette8, 5>>(width, height, bandRows);
}
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb12Bit(std::int32_t width,
                                                              std::int32_t height,
                                                              std::int32_t bandRows) {
    return StreamScaledRgb<PaletteRule<kPalette16, 4>>(width, height, bandRows);
}
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb15Bit(std::int32_t width,
                                                              std::int32_t height,
                                                              std::int32_t bandRows) {
    return StreamScaledRgb<PaletteRule<kPalette32, 3>>(width, height, bandRows);
}
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb18Bit(std::int32_t width,
                                                              std::int32_t height,
                                                              std::int32_t bandRows) {
    return StreamScaledRgb<PaletteRule<kPalette64, 2>>(width, height, bandRows);
}
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgbN(std::int32_t width, std::int32_t height,
                                                          std::int32_t levelCount,
                                                          std::int32_t bandRows) {
    return RoundedKernel<kFloydSteinberg>::StreamRgbN(width, height, levelCount, bandRows);
}

// With the options they take (see Scanned above).
Diffusion FloydSteinbergMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                             const MethodOptions& options, PlaneAllocator& planes) {
    if (!ScansOwnRules(options)) return FloydSteinbergMono(work, width, height, planes);
    return ScanDiffuse(work, width, height,
                       Scanned(ScanShares::kScaled, ScanOutput::kBlackOrWhite, options), planes);
}
Diffusion FloydSteinbergRgb3Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                const MethodOptions& options, PlaneAllocator& planes) {
    if (!ScansOwnRules(options)) return FloydSteinbergRgb3Bit(work, width, height, planes);
    return ScanDiffuse(work, width, height,
                       Scanned(ScanShares::kScaled, ScanOutput::kThreshold, options), planes);
}
Diffusion FloydSteinbergRgb6Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                const MethodOptions& options, PlaneAllocator& planes) {
    if (!ScansTable(options)) return FloydSteinbergRgb6Bit(work, width, height, planes);
    return ScanDiffuse(work, width, height, ScannedTable(kPalette4, options), planes);
}
Diffusion FloydSteinbergRgb9Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                const MethodOptions& options, PlaneAllocator& planes) {
    if (!ScansTable(options)) return FloydSteinbergRgb9Bit(work, width, height, planes);
    return ScanDiffuse(work, width, height, ScannedTable(kPalette8, options), planes);
}
Diffusion FloydSteinbergRgb12Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                 const MethodOptions& options, PlaneAllocator& planes) {
    if (!ScansTable(options)) return FloydSteinbergRgb12Bit(work, width, height, planes);
    return ScanDiffuse(work, width, height, ScannedTable(kPalette16, options), planes);
}
Diffusion FloydSteinbergRgb15Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                 const MethodOptions& options, PlaneAllocator& planes) {
    if (!ScansTable(options)) return FloydSteinbergRgb15Bit(work, width, height, planes);
    return ScanDiffuse(work, width, height, ScannedTable(kPalette32, options), planes);
}
Diffusion FloydSteinbergRgb18Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                 const MethodOptions& options, PlaneAllocator& planes) {
    if (!ScansTable(options)) return FloydSteinbergRgb18Bit(work, width, height, planes);
    return ScanDiffuse(work, width, height, ScannedTable(kPalette64, options), planes);
}
Diffusion FloydSteinbergRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                             std::int32_t levelCount, const MethodOptions& options,
                             PlaneAllocator& planes) {
    if (!ScansOwnRules(options)) return FloydSteinbergRgbN(work, width, height, levelCount, planes);
    return ScanDiffuse(work, width, height,
                       Scanned(ScanShares::kFloored, ScanOutput::kLadder, options, levelCount),
                       planes);
}

std::unique_ptr<DiffusionStream> StreamFloydSteinbergMono(std::int32_t width, std::int32_t height,
                                                          const MethodOptions& options,
                                                          std::int32_t bandRows) {
    if (!ScansOwnRules(options)) return StreamFloydSteinbergMono(width, height, bandRows);
    return StreamScan(width, height,
                      Scanned(ScanShares::kScaled, ScanOutput::kBlackOrWhite, options));
}
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb3Bit(std::int32_t width,
                                                             std::int32_t height,
                                                             const MethodOptions& options,
                                                             std::int32_t bandRows) {
    if (!ScansOwnRules(options)) return StreamFloydSteinbergRgb3Bit(width, height, bandRows);
    return StreamScan(width, height, Scanned(ScanShares::kScaled, ScanOutput::kThreshold, options));
}
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb6Bit(std::int32_t width,
                                                             std::int32_t height,
                                                             const MethodOptions& options,
                                                             std::int32_t bandRows) {
    if (!ScansTable(options)) return StreamFloydSteinbergRgb6Bit(width, height, bandRows);
    return StreamScan(width, height, ScannedTable(kPalette4, options));
}
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb9Bit(std::int32_t width,
                                                             std::int32_t height,
                                                             const MethodOptions& options,
                                                             std::int32_t bandRows) {
    if (!ScansTable(options)) return StreamFloydSteinbergRgb9Bit(width, height, bandRows);
    return StreamScan(width, height, ScannedTable(kPalette8, options));
}
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb12Bit(std::int32_t width,
                                                              std::int32_t height,
                                                              const MethodOptions& options,
                                                              std::int32_t bandRows) {
    if (!ScansTable(options)) return StreamFloydSteinbergRgb12Bit(width, height, bandRows);
    return StreamScan(width, height, ScannedTable(kPalette16, options));
}
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb15Bit(std::int32_t width,
                                                              std::int32_t height,
                                                              const MethodOptions& options,
                                                              std::int32_t bandRows) {
    if (!ScansTable(options)) return StreamFloydSteinbergRgb15Bit(width, height, bandRows);
    return StreamScan(width, height, ScannedTable(kPalette32, options));
}
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb18Bit(std::int32_t width,
                                                              std::int32_t height,
                                                              const MethodOptions& options,
                                                              std::int32_t bandRows) {
    if (!ScansTable(options)) return StreamFloydSteinbergRgb18Bit(width, height, bandRows);
    return StreamScan(width, height, ScannedTable(kPalette64, options));
}
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgbN(std::int32_t width, std::int32_t height,
                                                          std::int32_t levelCount,
                                                          const MethodOptions& options,
                                                          std::int32_t bandRows) {
    if (!ScansOwnRules(options))
        return StreamFloydSteinbergRgbN(width, height, levelCount, bandRows);
    return StreamScan(width, height,
                      Scanned(ScanShares::kFloored, ScanOutput::kLadder, options, levelCount));
}

}  // namespace halftone
