// What the diffusion methods make of a value: the level rules, the hold on the errors passed on,
// and the table-driven quantiser of the per-share rounding methods.
#pragma once

#include <concepts>
#include <cstdint>

#include "halftone/DiffusionFilters.h"
#include "halftone/Halftone.h"

namespace halftone {

// The per-share rounding schemes spread errors that, where the top level stays below 255, grow
// over bright areas row by row. They hold each error within ±kErrorLimit before spreading it: the
// shares one entry receives add up to at most the largest error they come from, plus one per share
// for rounding down, so entries and values stay inside 32 bits. The largest pictures the reader
// accepts reach errors below 2^23 (white with the top level 129 gains up to some 220 a row, up to
// a cap the width sets), so for them this changes nothing.
inline constexpr std::int32_t kErrorLimit = 1 << 30;

inline std::int32_t LimitError(std::int32_t error) {
    return error < -kErrorLimit ? -kErrorLimit : error > kErrorLimit ? kErrorLimit : error;
}

// The level rule of the N-level methods: level = value / step truncated, held within 0..N (the
// top level is N, not N − 1), and the level times step, cut to 255, is written.
struct LevelRule {
    LevelLadder ladder;

    std::int32_t operator()(std::int32_t value) const {
        std::int32_t level = value / ladder.step;  // truncates toward zero
        if (level < 0) level = 0;
        if (level > ladder.levelCount) level = ladder.levelCount;
        const std::int32_t output = level * ladder.step;
        return output > 255 ? 255 : output;
    }
};

// The black-and-white rule: 128 already counts as white.
struct ThresholdRule {
    constexpr std::int32_t operator()(std::int32_t value) const { return value >= 128 ? 255 : 0; }
};

// What a per-share rounding method makes of one value: the byte written, the error passed on
// (measured against that byte and held within ±kErrorLimit), the share of that error for the
// right-hand neighbour, which the next pixel needs before anything else, and the share for the
// pixel after it (0 for a filter that has none).
struct Quantized {
    std::int64_t right;  // in 64 bits, as the sums it joins: no widening on the chain
    std::int32_t error;
    std::int32_t output;
    std::int32_t after;
};

// floor(a / kD): a shift where kD is a power of two.
template <std::int32_t kD>
constexpr std::int64_t FloorDivide(std::int64_t a) {
    static_assert(kD > 0);
    if constexpr (IsPowerOfTwo(kD))
        return a >> Log2(kD);
    else
        return a / kD - (a % kD < 0 ? 1 : 0);
}

// What a quantiser makes of one value once it has chosen the byte written: the error, held
// within ±kErrorLimit, and its shares for the two pixels on the right by the filter's weights.
template <const auto& kFilter>
[[gnu::always_inline]] inline Quantized QuantizedAs(std::int64_t value, std::int32_t output) {
    constexpr std::int32_t kRight = kFilter.Weight(1, 0), kAfter = kFilter.Weight(2, 0);
    const std::int32_t error = LimitError(static_cast<std::int32_t>(value - output));
    std::int32_t after = 0;
    if constexpr (kAfter != 0) after = FloorShare<kAfter, kFilter.denominator>(error);
    return {FloorShare<kRight, kFilter.denominator>(error), error, output, after};
}

// What a row step asks of the quantiser of one channel: the value ahead + right (see
// RoundedQuantizer) quantised.
template <typename Q>
concept ValueQuantizer = requires(const Q& q, std::int64_t ahead, std::int64_t right) {
    { q(ahead, right) } -> std::same_as<Quantized>;
};

// One pixel's three channels, quantised.
struct QuantizedPixel {
    Quantized channels[3];
};

// What a colour row step asks of its quantiser: a pixel's three values at once, each as ahead +
// right, quantised. It may decide each channel alone or all three by one decision (a palette's
// nearest colour), with an error for each channel either way: the row steps, the rows and the
// wavefront are the same.
template <typename Q>
concept PixelQuantizer = requires(const Q& q, const std::int64_t (&ahead)[3],
                                  const std::int64_t (&right)[3]) {
    { q.Pixel(ahead, right) } -> std::same_as<QuantizedPixel>;
};

// Quantized values by table for the values that occur in practice, so the loop spends no division
// and no clamp on the chain from one pixel to the next; values outside the table take the rule
// itself. Both give the same three numbers, the table being filled by that very code.
template <const auto& kFilter, typename Rule>
class RoundedQuantizer {
public:
    explicit RoundedQuantizer(Rule rule) : m_rule(rule) {
        for (std::int32_t i = 0; i < kCount; ++i) {
            const Quantized q = Compute(kLow + i);
            m_entries[i] = static_cast<std::int32_t>(q.right);
            m_entries[kCount + i] = q.error * 256 + q.output;
            m_entries[2 * kCount + i] = q.after;
        }
    }

    // The value ahead + right, where right is the share the previous pixel just looked up: a sum
    // of 32-bit terms that stays within 32 bits, in 64 bits so that it indexes the table with no
    // widening on the chain. The entries are addressed from ahead's place, so that the next
    // lookup waits on that load alone, not on a sum and an address after it. (The compiler would
    // derive the address from the range check's sum; the empty asm keeps it from seeing through.)
    Quantized operator()(std::int64_t ahead, std::int64_t right) const {
        const std::int64_t value = ahead + right;
        if (static_cast<std::uint64_t>(value - kLow) < static_cast<std::uint64_t>(kCount))
            [[likely]] {
            std::uintptr_t from = reinterpret_cast<std::uintptr_t>(m_entries - kLow) +
                                  static_cast<std::uintptr_t>(ahead) * sizeof(std::int32_t);
            asm("" : "+r"(from));
            const auto* at = reinterpret_cast<const std::int32_t*>(
                from + static_cast<std::uintptr_t>(right) * sizeof(std::int32_t));
            const std::int32_t packed = at[kCount];
            return {at[0], packed >> 8, packed & 255, at[2 * kCount]};
        }
        return Compute(static_cast<std::int32_t>(value));
    }

    // Each channel of a pixel on its own, by the same rule.
    [[gnu::always_inline]] QuantizedPixel Pixel(const std::int64_t (&ahead)[3],
                                                const std::int64_t (&right)[3]) const {
        return {{(*this)(ahead[0], right[0]), (*this)(ahead[1], right[1]),
                 (*this)(ahead[2], right[2])}};
    }

private:
    // Values of −1024..1023: their errors are small enough to share an entry with the output.
    static constexpr std::int32_t kLow = -1024;
    static constexpr std::int32_t kCount = 2048;

    // The shares in 64 bits, since errors reach ±2^30. The weights and a power of two's shift
    // are read from members, not folded in: as constants they changed how the compiler laid out
    // the whole row loop around this rarely taken path, and the loop ran some 1 to 3 % slower.
    Quantized Compute(std::int32_t value) const {
        const std::int32_t output = m_rule(value);
        const std::int32_t error = LimitError(value - output);
        const std::int64_t right = Share(std::int64_t{error} * m_nRightWeight);
        const auto after = static_cast<std::int32_t>(Share(std::int64_t{error} * m_nAfterWeight));
        return {right, error, output, after};
    }

    // floor(product / denominator)
    std::int64_t Share(std::int64_t product) const {
        if constexpr (IsPowerOfTwo(kFilter.denominator))
            return product >> m_nShift;
        else
            return FloorDivide<kFilter.denominator>(product);
    }

    Rule m_rule;
    std::int32_t m_nRightWeight = kFilter.Weight(1, 0);
    std::int32_t m_nAfterWeight = kFilter.Weight(2, 0);
    int m_nShift = Log2(kFilter.denominator);
    // The right shares of all tabled values, then their errors and outputs as error × 256 + output,
    // then their after shares, in one array, so that a value indexes all three from one register.
    std::int32_t m_entries[3 * kCount];
};

}  // namespace halftone
