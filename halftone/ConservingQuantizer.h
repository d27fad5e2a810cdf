// What the error-conserving methods make of a pixel's value: the value clamped to the output
// range, its nearest output, the error from the clamped value at the strength asked for, and that
// error's shares for the two pixels on the right and its plane entry for the rows below, by the
// error-conserving rule (ConservingShares.h).
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "halftone/ConservingShares.h"
#include "halftone/Halftone.h"
#include "halftone/LinearLight.h"
#include "halftone/Quantizers.h"

namespace halftone {

// A rule gives a clamped value's output as its value on the rule's scale and the byte written;
// on the 8-bit scale the two are one. Base is the value a pixel starts from: of its three bytes
// for black and white, of its one byte per channel.
struct Output {
    std::int32_t value;
    std::int32_t byte;
};

// Black and white: the nearer of 0 and 255, 128 counting as white.
struct BlackOrWhite {
    static constexpr bool kLinear = false;
    // Wide entries: the narrow ones' gather is faster, but with their table the compiler put the
    // one chain's share on the stack, which cost more.
    static constexpr bool kNarrow = false;
    std::int32_t Top() const { return 255; }
    Output operator()(std::int32_t value) const {
        const std::int32_t out = value >= 128 ? 255 : 0;
        return {out, out};
    }
    std::int32_t Base(const std::uint8_t* px) const { return (px[0] + px[1] + px[2]) / 3; }
};

// Black and white in linear light, from the light of the mean's byte or the linear luma.
struct LinearBlackOrWhite {
    static constexpr bool kLinear = true;
    static constexpr bool kNarrow = false;
    bool luma = false;
    std::int32_t Top() const { return kLinearWhite; }
    Output operator()(std::int32_t value) const {
        return value >= kLinearMiddle ? Output{kLinearWhite, 255} : Output{0, 0};
    }
    // The byte of a value of 0..65535, without a branch (the outputs are as good as random).
    static std::int32_t ByteOf(std::int32_t value) {
        static_assert(kLinearMiddle == 1 << 15 && kLinearWhite < 1 << 16);
        return (value >> 15) * 255;
    }
    std::int32_t Base(const std::uint8_t* px) const {
        return luma ? LinearLuma(px[0], px[1], px[2])
                    : kSrgbToLinear16[(px[0] + px[1] + px[2]) / 3];
    }
};

// The nearest rung of N levels: the bytes 0, S, 2S, ... with the top one, N × S, cut to 255;
// of two rungs equally near, the lower.
struct NearestRung {
    static constexpr bool kLinear = false;
    static constexpr bool kNarrow = true;  // errors of at most 255 either way
    LevelLadder ladder;

    std::int32_t Top() const {
        const std::int32_t top = ladder.levelCount * ladder.step;
        return top > 255 ? 255 : top;
    }
    Output operator()(std::int32_t value) const {
        const std::int32_t k = value / ladder.step;
        if (k >= ladder.levelCount) return {Top(), Top()};
        const std::int32_t lo = k * ladder.step, next = lo + ladder.step;
        const std::int32_t hi = next > 255 ? 255 : next;
        const std::int32_t out = hi - value < value - lo ? hi : lo;
        return {out, out};
    }
    std::int32_t Base(std::uint8_t byte) const { return byte; }
};

// The nearest rung measured in light: rung k has the byte b_k of NearestRung and the value
// kSrgbToLinear16[b_k]; of two rungs equally near, the lower.
struct LinearNearestRung {
    static constexpr bool kLinear = true;
    static constexpr bool kNarrow = false;
    LevelLadder ladder;

    std::int32_t ByteOf(std::int32_t k) const {
        const std::int32_t b = k * ladder.step;
        return b > 255 ? 255 : b;
    }
    std::int32_t Top() const { return kSrgbToLinear16[ByteOf(ladder.levelCount)]; }
    Output operator()(std::int32_t value) const {
        // The highest rung at or below value, by bisection over 0..N.
        std::int32_t lo = 0, hi = ladder.levelCount;
        while (lo < hi) {
            const std::int32_t mid = (lo + hi + 1) / 2;
            if (kSrgbToLinear16[ByteOf(mid)] <= value)
                lo = mid;
            else
                hi = mid - 1;
        }
        std::int32_t k = lo;
        if (k < ladder.levelCount) {
            const std::int32_t below = kSrgbToLinear16[ByteOf(k)];
            const std::int32_t above = kSrgbToLinear16[ByteOf(k + 1)];
            if (above - value < value - below) ++k;
        }
        return {kSrgbToLinear16[ByteOf(k)], ByteOf(k)};
    }
    std::int32_t Base(std::uint8_t byte) const { return kSrgbToLinear16[byte]; }
};

// Quantized values by table for a pixel of the interior, whose targets all exist, and by the rule
// for any edge class; both the same numbers, the table being filled by that very code. In the
// Quantized it returns, error is the plane entry (Format::Entry).
//
// On the 8-bit scale the table covers the values around the output range, unclamped, so that the
// lookup needs no clamp. In linear light it covers the clamped values 0..top, one entry each (a
// quarter of a megabyte a column, built once a render): the clamp costs two instructions on the
// chain, where the rule itself (a bisection of the rungs, divisions by D) cost several times
// the 8-bit step.
template <const auto& kFilter, typename Rule>
class ConservingQuantizer {
public:
    using Shares = ConservingShares<kFilter>;
    // The form of the plane entries (ConservingShares): the narrow one where the rule asks for it
    // (its errors are small enough).
    using Format =
        std::conditional_t<Rule::kNarrow, typename Shares::Narrow, typename Shares::Wide>;

    ConservingQuantizer(Rule rule, std::int32_t strength)
        : m_rule(rule), m_strength(strength), m_extras(&Shares::Extras()) {
        for (int c = 0; c < Shares::kClasses; ++c) m_present[c] = Shares::Present(c);
        if constexpr (Rule::kLinear) {
            m_top = m_rule.Top();
            const std::size_t n = static_cast<std::size_t>(m_top) + 1;
            m_wideEntries.resize(n);
            if constexpr (kOneChain) {
                m_rights.resize(n + 4 * static_cast<std::size_t>(kGuard));
                m_afters.resize(n);
                for (std::int32_t v = -2 * kGuard; v <= m_top + 2 * kGuard; ++v)
                    m_rights[static_cast<std::size_t>(v + 2 * kGuard)] =
                        static_cast<std::int16_t>(Compute(v, Shares::kInterior).right);
            } else {
                m_shares.resize(n);
                m_wideOutputs.resize(n);
            }
            for (std::int32_t v = 0; v <= m_top; ++v) {
                const Quantized q = Compute(v, Shares::kInterior);
                const auto i = static_cast<std::size_t>(v);
                m_wideEntries[i] = q.error;
                if constexpr (kOneChain) {
                    m_afters[i] = static_cast<std::int16_t>(q.after);
                } else {
                    m_shares[i] = static_cast<std::uint16_t>(q.right) |
                                  static_cast<std::uint32_t>(q.after) << 16;
                    m_wideOutputs[i] = static_cast<std::uint8_t>(q.output);
                }
            }
        } else {
            for (std::int32_t i = 0; i < kCount; ++i) {
                const Quantized q = Compute(kLow + i, Shares::kInterior);
                m_entries[i] = static_cast<std::int32_t>(q.right);
                if constexpr (kPacked) {
                    m_entries[kCount + i] = q.error * 256 + q.output;
                } else {
                    m_entries[kCount + i] = q.error;
                    m_entries[3 * kCount + i] = q.output;
                }
                m_entries[2 * kCount + i] = q.after;
            }
        }
    }

    // An interior pixel's value ahead + right, right being the share the previous pixel just
    // looked up (see RoundedQuantizer: the table is addressed from ahead's place, so that the next
    // lookup waits on that load alone).
    [[gnu::always_inline]] Quantized operator()(std::int64_t ahead, std::int64_t right) const {
        const std::int64_t value = ahead + right;
        if constexpr (Rule::kLinear) {
            // The clamps have no branch: dark and light values come in runs too short to
            // predict.
            const std::int64_t up = value & ~(value >> 63);
            const auto v = static_cast<std::size_t>(up > m_top ? m_top : up);
            if constexpr (kOneChain) {
                // The right share by one add from ahead clamped beforehand to within kGuard of
                // 0..top: past that the value clamps whatever the share.
                const std::int64_t low = ahead < -kGuard ? -kGuard : ahead;
                const std::int64_t near = low > m_top + kGuard ? m_top + kGuard : low;
                return {m_rights[static_cast<std::size_t>(near + right + 2 * kGuard)],
                        m_wideEntries[v], Rule::ByteOf(static_cast<std::int32_t>(v)), m_afters[v]};
            } else {
                const std::uint32_t shares = m_shares[v];
                return {static_cast<std::int16_t>(shares), m_wideEntries[v], m_wideOutputs[v],
                        static_cast<std::int32_t>(shares) >> 16};
            }
        } else {
            if (static_cast<std::uint64_t>(value - kLow) < static_cast<std::uint64_t>(kCount))
                [[likely]] {
                std::uintptr_t from = reinterpret_cast<std::uintptr_t>(m_entries - kLow) +
                                      static_cast<std::uintptr_t>(ahead) * sizeof(std::int32_t);
                asm("" : "+r"(from));
                const auto* at = reinterpret_cast<const std::int32_t*>(
                    from + static_cast<std::uintptr_t>(right) * sizeof(std::int32_t));
                if constexpr (kPacked) {
                    const std::int32_t packed = at[kCount];
                    return {at[0], packed >> 8, packed & 255, at[2 * kCount]};
                } else {
                    return {at[0], at[kCount], at[3 * kCount], at[2 * kCount]};
                }
            }
            return Compute(value, Shares::kInterior);
        }
    }

    // The value a pixel starts from, before its plane entry: of its bytes, or of one.
    template <typename Bytes>
    [[gnu::always_inline]] std::int32_t Base(Bytes bytes) const {
        return m_rule.Base(bytes);
    }

    // A pixel of edge class edgeClass (ConservingShares::ClassOf).
    Quantized At(std::int64_t value, int edgeClass) const { return Compute(value, edgeClass); }

private:
    // Values of −1024..1023; the entries stay far inside (at most 255 + 139 on this scale).
    static constexpr std::int32_t kLow = -1024;
    static constexpr std::int32_t kCount = 2048;

    Quantized Compute(std::int64_t value, int edgeClass) const {
        const std::int32_t top = m_rule.Top();
        const std::int32_t v = value < 0 ? 0 : value > top ? top : static_cast<std::int32_t>(value);
        const Output out = m_rule(v);
        const std::int32_t output = out.byte;
        const std::int32_t error = StrengthError(v - out.value, m_strength);
        const std::uint32_t extra = m_extras->Extra(edgeClass, error);
        const std::uint32_t present = m_present[edgeClass];
        const auto share = [&](int t) {
            if ((present >> t & 1) == 0) return std::int32_t{0};
            return FloorDivide(error * kFilter.taps[t].weight, Shares::kD) +
                   static_cast<std::int32_t>(extra >> t & 1);
        };
        return {share(0), Format::Entry(error, extra), output,
                Shares::kRowTaps == 2 ? share(1) : 0};
    }

    Rule m_rule;
    std::int32_t m_strength;
    const typename Shares::Table* m_extras;
    std::uint32_t m_present[Shares::kClasses];
    // The right shares, the entries (wide ones with the outputs as entry × 256 + output), the
    // after shares and the outputs beside narrow entries (which may take 27 bits), in one
    // array, so that a value indexes them all from one register.
    static constexpr bool kPacked = !Rule::kNarrow;
    std::int32_t m_entries[Rule::kLinear ? 1 : kPacked ? 3 * kCount : 4 * kCount];
    // In linear light the tables cover the clamped values 0..m_top, and shares take 16 bits (none
    // reaches 2^15: an error is at most half of 65535, a weight at most half of the denominator).
    // Black and white, whose one chain is the whole cost, has the right shares of
    // −2 kGuard..m_top + 2 kGuard apart, so that the chain is one add and one load of a small
    // table, and its outputs by compare; with three channels side by side, which share the
    // processor rather than wait, a value's right and after shares are one load.
    static constexpr bool kOneChain = requires { Rule::ByteOf(std::int32_t{}); };
    static constexpr std::int32_t kGuard =
        (kFilter.taps[0].weight * (kLinearWhite / 2 + 1)) / Shares::kD + 1;
    static_assert(2 * kFilter.taps[0].weight <= Shares::kD &&
                  (Shares::kRowTaps == 1 || 2 * kFilter.taps[1].weight <= Shares::kD));
    std::int32_t m_top = 0;
    std::vector<std::int16_t> m_rights;
    std::vector<std::int16_t> m_afters;
    std::vector<std::uint32_t> m_shares;
    std::vector<std::int32_t> m_wideEntries;
    std::vector<std::uint8_t> m_wideOutputs;
};

}  // namespace halftone
