// The row steps of the per-share rounding methods (Floyd–Steinberg to N levels and the Sierra
// filters): each share is rounded down on its own, floor(error × weight / denominator), and the
// entries hold plain channel units, read back as they are.
//
// A row goes in two passes over its plane rows. The first treats the pixels in order; the only
// chain from one pixel to the next is the right-hand shares, kept in registers (the entry of x + 1
// is what earlier rows left there plus the shares of the pixels just left of it, which are never
// stored), and each pixel's entry, once read, is overwritten with its error. The second spreads
// the row's errors onto the next row, each entry once, gathered from the errors (SpreadSpan).
// Sums are of the same shares in another order and never leave 32 bits (each entry gathers at
// most its errors' magnitude plus one per share), so every value read is the one the plain loop
// reads.
//
// The steps are always inlined into the driver's copies for each kind of vectors, which stay out
// of line (see ErrorRows::Run).
#pragma once

#include <cstddef>
#include <cstdint>

#include "halftone/DiffusionFilters.h"
#include "halftone/DiffusionRows.h"
#include "halftone/PackedOutput.h"
#include "halftone/Quantizers.h"

namespace halftone {

// The right-hand shares on the row, for a filter whose own row has taps at x + 1 and perhaps
// x + 2. Pixel x gets after + right: the share from x − 2 is known a pixel early, so that only
// the share from x − 1 is added on the chain.
template <const auto& kFilter>
struct RowCarry {
    static constexpr std::int32_t kAfterWeight = kFilter.Weight(2, 0);
    static_assert(kFilter.Weight(1, 0) > 0);

    std::int64_t right = 0;  // the share of x − 1 for x
    std::int32_t after = 0;  // the share of x − 2 for x
    std::int32_t later = 0;  // the share of x − 1 for x + 1

    void Push(const Quantized& q) {
        right = q.right;
        if constexpr (kAfterWeight != 0) {
            after = later;
            later = q.after;
        }
    }
};

template <const auto& kFilter, typename Rule>
RoundedQuantizer<kFilter, Rule> MakeQuantizer(Rule rule) {
    return RoundedQuantizer<kFilter, Rule>(rule);
}

// The next row's entries that the span completes, if there is a next row: from this row's
// errors, in here, and for a filter that reaches two rows down, the errors of the row above, if
// there is one. Shares is the share rule (see SpreadColumns).
template <const auto& kFilter, int kPlanes, typename Shares = FloorShares<kFilter>>
[[gnu::always_inline]] inline void SpreadRounded(
    const DiffusionRow<kPlanes, kFilter.RowsBelow()>& row, int c) {
    static_assert(kFilter.RowsBelow() <= 2);
    std::int32_t* const below = row.entries[1][c];
    if (below == nullptr) return;
    const std::int32_t* const here = row.entries[0][c];
    if constexpr (kFilter.RowsBelow() == 2) {
        if (row.above[0][c] != nullptr) {
            const std::int32_t* const sources[2] = {here, row.above[0][c]};
            SpreadSpan<kFilter, 2, Shares>(sources, below, row.width, row.first, row.end);
            return;
        }
    }
    const std::int32_t* const sources[1] = {here};
    SpreadSpan<kFilter, 1, Shares>(sources, below, row.width, row.first, row.end);
}

// Black and white from the truncated mean, one plane. The outputs wait in a short run of entries
// and go out four pixels at a time after it (WriteGrayFromPacked): three byte stores a pixel on the
// chain were what held it up.
template <const auto& kFilter, ValueQuantizer Q>
[[gnu::always_inline]] inline void RoundedMonoSpan(const Q& quantizer,
                                                   const DiffusionRow<1, kFilter.RowsBelow()>& row,
                                                   RowCarry<kFilter>& rowCarry) {
    constexpr std::int32_t kRun = 256;
    const Q* quantize = &quantizer;  // in a register: byte stores may alias
    std::uint8_t* const p = row.pixels;
    std::int32_t* const here = row.entries[0][0];
    const std::int32_t end = row.end;
    RowCarry<kFilter> carry = rowCarry;  // a local: byte stores may alias the caller's
    std::int32_t outputs[kRun];
    for (std::int32_t from = row.first; from < end; from += kRun) {
        const std::int32_t to = end - from < kRun ? end : from + kRun;
        for (std::int32_t x = from; x < to; ++x) {
            const std::uint8_t* b = p + 3 * static_cast<std::ptrdiff_t>(x);
            const std::int32_t gray = (b[0] + b[1] + b[2]) / 3;
            const Quantized q =
                (*quantize)(std::int64_t{gray} + here[x] + carry.after, carry.right);
            outputs[x - from] = q.output;
            here[x] = q.error;
            carry.Push(q);
        }
        WriteGrayFromPacked(p + 3 * static_cast<std::ptrdiff_t>(from), outputs, to - from);
    }
    rowCarry = carry;
    SpreadRounded<kFilter, 1>(row, 0);
}

// Each channel with its own plane, the three side by side so that their chains overlap. Here the
// bytes are read as they come: with three channels the registers do not stretch to reading ahead.
// The quantiser sees the whole pixel, so it may decide the three channels together.
template <const auto& kFilter, PixelQuantizer Q>
[[gnu::always_inline]] inline void RoundedRgbSpan(const Q& quantizer,
                                                  const DiffusionRow<3, kFilter.RowsBelow()>& row,
                                                  RowCarry<kFilter> (&rowCarry)[3]) {
    const Q* quantize = &quantizer;
    std::uint8_t* p = row.pixels + 3 * static_cast<std::ptrdiff_t>(row.first);
    std::int32_t* const here0 = row.entries[0][0];
    std::int32_t* const here1 = row.entries[0][1];
    std::int32_t* const here2 = row.entries[0][2];
    const std::int32_t end = row.end;
    RowCarry<kFilter> carry0 = rowCarry[0], carry1 = rowCarry[1], carry2 = rowCarry[2];
    for (std::int32_t x = row.first; x < end; ++x, p += 3) {
        const std::int64_t ahead[3] = {std::int64_t{p[0]} + here0[x] + carry0.after,
                                       std::int64_t{p[1]} + here1[x] + carry1.after,
                                       std::int64_t{p[2]} + here2[x] + carry2.after};
        const std::int64_t right[3] = {carry0.right, carry1.right, carry2.right};
        const QuantizedPixel q = quantize->Pixel(ahead, right);
        const Quantized &q0 = q.channels[0], &q1 = q.channels[1], &q2 = q.channels[2];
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
    rowCarry[0] = carry0;
    rowCarry[1] = carry1;
    rowCarry[2] = carry2;
    for (int c = 0; c < 3; ++c) SpreadRounded<kFilter, 3>(row, c);
}

// The row steps: each row's carries, from one span to the next.
template <const auto& kFilter, ValueQuantizer Q = RoundedQuantizer<kFilter, ThresholdRule>>
struct RoundedMonoRow {
    const Q* quantizer;
    RowCarry<kFilter> carry{};

    [[gnu::always_inline]] void operator()(const DiffusionRow<1, kFilter.RowsBelow()>& row) {
        RoundedMonoSpan<kFilter>(*quantizer, row, carry);
    }
};

template <const auto& kFilter, PixelQuantizer Q = RoundedQuantizer<kFilter, LevelRule>>
struct RoundedRgbRow {
    const Q* quantizer;
    RowCarry<kFilter> carry[3]{};

    [[gnu::always_inline]] void operator()(const DiffusionRow<3, kFilter.RowsBelow()>& row) {
        RoundedRgbSpan<kFilter>(*quantizer, row, carry);
    }
};

}  // namespace halftone
