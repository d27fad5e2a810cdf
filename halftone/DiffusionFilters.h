// The diffusion filters as tap tables, and the floor share every per-share rounding method takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace halftone {

// A share of the error goes to the pixel dx columns right and dy rows down, weight / denominator.
struct Tap {
    std::int32_t dx, dy, weight;
};

// A filter's taps as plain data, for code that takes any filter at run time.
struct FilterTaps {
    std::span<const Tap> taps;
    std::int32_t denominator = 0;
};

template <std::size_t N>
struct Filter {
    Tap taps[N];
    std::int32_t denominator;  // any positive integer

    static constexpr std::size_t kTaps = N;

    constexpr std::int32_t Denominator() const { return denominator; }

    constexpr std::int32_t Sum() const {
        std::int32_t sum = 0;
        for (const Tap& t : taps) sum += t.weight;
        return sum;
    }

    // The weight for the pixel dx right and dy down, 0 when no tap reaches it.
    constexpr std::int32_t Weight(std::int32_t dx, std::int32_t dy) const {
        for (const Tap& t : taps)
            if (t.dx == dx && t.dy == dy) return t.weight;
        return 0;
    }

    // The rows below that a row's errors reach.
    constexpr std::int32_t RowsBelow() const {
        std::int32_t rows = 0;
        for (const Tap& t : taps) rows = t.dy > rows ? t.dy : rows;
        return rows;
    }

    // How far left or right of its pixel a share lands on a row below.
    constexpr std::int32_t Reach() const {
        std::int32_t reach = 0;
        for (const Tap& t : taps) {
            const std::int32_t d = t.dx < 0 ? -t.dx : t.dx;
            if (t.dy > 0 && d > reach) reach = d;
        }
        return reach;
    }

    // How far left of its pixel a share lands on the row dy below, 0 if none does: entry x there
    // is complete once the row dy above has treated its pixels up to x + LeftReach(dy).
    constexpr std::int32_t LeftReach(std::int32_t dy) const {
        std::int32_t reach = 0;
        for (const Tap& t : taps)
            if (t.dy == dy && -t.dx > reach) reach = -t.dx;
        return reach;
    }

    // The columns a row must have treated past the end of a span of the next row before that
    // span may start, when rows run side by side (see DiffuseRows); the row k above is then k
    // such leads ahead. A row writes an entry of the next row once its own errors reach
    // LeftReach(1) columns past it, and gathers there the errors of the row k − 1 above it up to
    // LeftReach(k) columns past it: those must be there already.
    constexpr std::int32_t Lead() const {
        std::int32_t lead = LeftReach(1);
        for (std::int32_t k = 2; k <= RowsBelow(); ++k) {
            const std::int32_t columns = LeftReach(k) - LeftReach(1);
            const std::int32_t need = columns <= 0 ? 0 : (columns + k - 2) / (k - 1);
            lead = need > lead ? need : lead;
        }
        return lead;
    }

    constexpr FilterTaps Taps() const { return {taps, denominator}; }

    // The error-conserving shares break ties by the order of the taps: the current row left to
    // right, then each later row left to right.
    constexpr bool InTableOrder() const {
        for (std::size_t t = 1; t < N; ++t)
            if (taps[t].dy < taps[t - 1].dy ||
                (taps[t].dy == taps[t - 1].dy && taps[t].dx <= taps[t - 1].dx))
                return false;
        return true;
    }

    // What the taps themselves promise: every share lands ahead in raster order.
    constexpr bool LandsAhead() const {
        for (const Tap& t : taps)
            if (t.dy < 0 || (t.dy == 0 && t.dx <= 0) || t.weight <= 0) return false;
        return denominator > 0;
    }
};

//        x    7
//   3    5    1
inline constexpr Filter<4> kFloydSteinberg{{{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}}, 16};

//             x    5    3
//   2    4    5    4    2
//        2    3    2
inline constexpr Filter<10> kSierra{{{1, 0, 5},
                                     {2, 0, 3},
                                     {-2, 1, 2},
                                     {-1, 1, 4},
                                     {0, 1, 5},
                                     {1, 1, 4},
                                     {2, 1, 2},
                                     {-1, 2, 2},
                                     {0, 2, 3},
                                     {1, 2, 2}},
                                    32};

//        x    2
//   1    1
inline constexpr Filter<3> kSierraLite{{{1, 0, 2}, {-1, 1, 1}, {0, 1, 1}}, 4};

static_assert(kFloydSteinberg.Sum() == kFloydSteinberg.Denominator() &&
              kFloydSteinberg.LandsAhead());
static_assert(kSierra.Sum() == kSierra.Denominator() && kSierra.LandsAhead());
static_assert(kSierraLite.Sum() == kSierraLite.Denominator() && kSierraLite.LandsAhead());
static_assert(kFloydSteinberg.Lead() == 1 && kSierra.Lead() == 2 && kSierraLite.Lead() == 1);

// The filters of the error-conserving methods (ErrorConserving.h); their ties go by tap order.

//             x    7    5
//   3    5    7    5    3
//   1    3    5    3    1
inline constexpr Filter<12> kJarvisJudiceNinke{{{1, 0, 7},
                                                {2, 0, 5},
                                                {-2, 1, 3},
                                                {-1, 1, 5},
                                                {0, 1, 7},
                                                {1, 1, 5},
                                                {2, 1, 3},
                                                {-2, 2, 1},
                                                {-1, 2, 3},
                                                {0, 2, 5},
                                                {1, 2, 3},
                                                {2, 2, 1}},
                                               48};

//             x    8    4
//   2    4    8    4    2
//   1    2    4    2    1
inline constexpr Filter<12> kStucki{{{1, 0, 8},
                                     {2, 0, 4},
                                     {-2, 1, 2},
                                     {-1, 1, 4},
                                     {0, 1, 8},
                                     {1, 1, 4},
                                     {2, 1, 2},
                                     {-2, 2, 1},
                                     {-1, 2, 2},
                                     {0, 2, 4},
                                     {1, 2, 2},
                                     {2, 2, 1}},
                                    42};

//             x    8    4
//   2    4    8    4    2
inline constexpr Filter<7> kBurkes{
    {{1, 0, 8}, {2, 0, 4}, {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4}, {2, 1, 2}}, 32};

// Six eighths passed on, two dropped by design.
//        x    1    1
//   1    1    1
//        1
inline constexpr Filter<6> kAtkinson{
    {{1, 0, 1}, {2, 0, 1}, {-1, 1, 1}, {0, 1, 1}, {1, 1, 1}, {0, 2, 1}}, 8};

//             x    4    3
//   1    2    3    2    1
inline constexpr Filter<7> kTwoRowSierra{
    {{1, 0, 4}, {2, 0, 3}, {-2, 1, 1}, {-1, 1, 2}, {0, 1, 3}, {1, 1, 2}, {2, 1, 1}}, 16};

static_assert(kJarvisJudiceNinke.Sum() == 48 && kJarvisJudiceNinke.LandsAhead() &&
              kJarvisJudiceNinke.InTableOrder());
static_assert(kStucki.Sum() == 42 && kStucki.LandsAhead() && kStucki.InTableOrder());
static_assert(kBurkes.Sum() == 32 && kBurkes.LandsAhead() && kBurkes.InTableOrder());
static_assert(kAtkinson.Sum() == 6 && kAtkinson.LandsAhead() && kAtkinson.InTableOrder());
static_assert(kTwoRowSierra.Sum() == 16 && kTwoRowSierra.LandsAhead() &&
              kTwoRowSierra.InTableOrder());
static_assert(kSierraLite.InTableOrder());

constexpr std::int32_t GreatestCommonDivisor(std::int32_t a, std::int32_t b) {
    while (b != 0) {
        const std::int32_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

constexpr bool IsPowerOfTwo(std::int32_t d) {
    return d > 0 && (d & (d - 1)) == 0;
}

constexpr int Log2(std::int32_t d) {
    int n = 0;
    while (d > 1) d >>= 1, ++n;
    return n;
}

// floor(e × k / kD) for |e| ≤ 2^30 in 32 bits: with e = kD q + r, 0 ≤ r < kD, it is
// k q + floor(k r / kD), and neither term overflows. (The plain rule multiplies in 64 bits and
// divides: the same number.) The fraction is first put in lowest terms, so that k / 2^j is a
// single shift; any other kD is a division by a constant, which the compiler makes a multiply.
template <std::int32_t k, std::int32_t kD>
[[gnu::always_inline]] inline std::int32_t FloorShare(std::int32_t e) {
    static_assert(k > 0 && kD > 0 && k <= kD && kD <= (1 << 15));
    constexpr std::int32_t g = GreatestCommonDivisor(k, kD);
    if constexpr (g > 1) {
        return FloorShare<k / g, kD / g>(e);
    } else if constexpr (IsPowerOfTwo(kD)) {
        constexpr int shift = Log2(kD);
        if constexpr (k == 1)
            return e >> shift;
        else
            return k * (e >> shift) + ((k * (e & (kD - 1))) >> shift);
    } else {
        // Moved up by a multiple of kD to where it is never negative, e divides without sign
        // fix-ups: q less kBias / kD is its floor quotient, and r its remainder.
        constexpr std::uint32_t kBias = ((1u << 30) + kD - 1) / kD * kD;
        const std::uint32_t u = static_cast<std::uint32_t>(e) + kBias;
        const std::uint32_t q = u / kD, r = u - q * kD;
        return k * (static_cast<std::int32_t>(q) - static_cast<std::int32_t>(kBias / kD)) +
               static_cast<std::int32_t>(k * r / kD);
    }
}

}  // namespace halftone
