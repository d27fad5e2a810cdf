// What the error-conserving methods make of a pixel's value: the value clamped to the output
// range, its nearest output, the error from the clamped value at the strength asked for, and that
// error's shares for the two pixels on the right and its plane entry for the rows below, by the
// error-conserving rule (ConservingShares.h).
#pragma once

#include <cstdint>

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
    std::int32_t Top() const { return 255; }
    Output operator()(std::int32_t value) const {
        const std::int32_t out = value >= 128 ? 255 : 0;
        return {out, out};
    }
    std::int32_t Base(const std::uint8_t* px) const { return (px[0] + px[1] + px[2]) / 3; }
};

// Black and white in linear light, from the light of the mean's byte or the linear luma.
struct LinearBlackOrWhite {
    bool luma = false;
    std::int32_t Top() const { return kLinearWhite; }
    Output operator()(std::int32_t value) const {
        return value >= kLinearMiddle ? Output{kLinearWhite, 255} : Output{0, 0};
    }
    std::int32_t Base(const std::uint8_t* px) const {
        return luma ? LinearLuma(px[0], px[1], px[2])
                    : kSrgbToLinear16[(px[0] + px[1] + px[2]) / 3];
    }
};

// The nearest rung of N levels: the bytes 0, S, 2S, ... with the top one, N × S, cut to 255;
// of two rungs equally near, the lower.
struct NearestRung {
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
// Quantized it returns, error is the plane entry (ConservingShares::Entry).
template <const auto& kFilter, typename Rule>
class ConservingQuantizer {
public:
    using Shares = ConservingShares<kFilter>;

    ConservingQuantizer(Rule rule, std::int32_t strength)
        : m_rule(rule), m_strength(strength), m_extras(&Shares::Extras()) {
        for (int c = 0; c < Shares::kClasses; ++c) m_present[c] = Shares::Present(c);
        for (std::int32_t i = 0; i < kCount; ++i) {
            const Quantized q = Compute(kLow + i, Shares::kInterior);
            m_entries[i] = static_cast<std::int32_t>(q.right);
            m_entries[kCount + i] = q.error * 256 + q.output;
            m_entries[2 * kCount + i] = q.after;
        }
    }

    // An interior pixel's value ahead + right, right being the share the previous pixel just
    // looked up (see RoundedQuantizer: the table is addressed from ahead's place, so that the next
    // lookup waits on that load alone).
    [[gnu::always_inline]] Quantized operator()(std::int64_t ahead, std::int64_t right) const {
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
        return Compute(value, Shares::kInterior);
    }

    // The value a pixel starts from, before its plane entry: of its bytes, or of one.
    template <typename Bytes>
    [[gnu::always_inline]] std::int32_t Base(Bytes bytes) const {
        return m_rule.Base(bytes);
    }

    // A pixel of edge class edgeClass (ConservingShares::ClassOf).
    Quantized At(std::int64_t value, int edgeClass) const { return Compute(value, edgeClass); }

private:
    // Values of −1024..1023; the entries stay far inside (at most 255 + 139 on this scale). In
    // linear light most values lie beyond and take the rule; the packed errors of the ones inside
    // still fit.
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
        return {share(0), Shares::Entry(error, extra), output,
                Shares::kRowTaps == 2 ? share(1) : 0};
    }

    Rule m_rule;
    std::int32_t m_strength;
    const typename Shares::Table* m_extras;
    std::uint32_t m_present[Shares::kClasses];
    // The right shares, then the entries and outputs as entry × 256 + output, then the after
    // shares, in one array, so that a value indexes all three from one register.
    std::int32_t m_entries[3 * kCount];
};

}  // namespace halftone
