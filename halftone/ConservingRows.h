// The row steps of the error-conserving methods, on the rows of the per-share rounding methods
// (see RoundedRows.h: the right-hand shares in registers, each entry overwritten with what the
// rows below need of the pixel, then the next row's entries gathered whole). What differs: a
// pixel's shares depend on which of its targets exist, so the few pixels near an edge, whose
// class is not the interior's, take the rule itself instead of the interior's table; and an entry
// keeps, beside the error, which targets below get a unit more (ConservingShares).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "halftone/ConservingQuantizer.h"
#include "halftone/ConservingShares.h"
#include "halftone/DiffusionRows.h"
#include "halftone/PackedOutput.h"
#include "halftone/RoundedRows.h"

namespace halftone {

// Columns first..end − 1 of a row in three parts: edge pixels, interior pixels, edge pixels. On
// the rows near the bottom no pixel is of the interior.
template <const auto& kFilter, int kPlanes, typename Treat>
[[gnu::always_inline]] inline void InEdgeParts(
    const DiffusionRow<kPlanes, kFilter.RowsBelow()>& row, std::int32_t first, std::int32_t end,
    const Treat& treat) {
    using Shares = ConservingShares<kFilter>;
    const bool bottom = row.height - 1 - row.y < Shares::kDown;
    const auto within = [first, end](std::int32_t x) {
        return x < first ? first : x > end ? end : x;
    };
    const std::int32_t lo = within(bottom ? end : Shares::kLeft);
    const std::int32_t right = within(bottom ? end : row.width - Shares::kRight);
    const std::int32_t hi = right < lo ? lo : right;
    treat(std::true_type{}, first, lo);
    treat(std::false_type{}, lo, hi);
    treat(std::true_type{}, hi, end);
}

// Black and white from the gray of the quantiser's rule, one plane; the outputs go out after each
// run, as in RoundedMonoSpan.
template <const auto& kFilter, typename Q>
[[gnu::always_inline]] inline void ConservingMonoSpan(
    const Q& quantizer, const DiffusionRow<1, kFilter.RowsBelow()>& row,
    RowCarry<kFilter>& rowCarry) {
    using Shares = ConservingShares<kFilter>;
    constexpr std::int32_t kRun = 256;
    const Q* quantize = &quantizer;  // in a register: byte stores may alias
    std::uint8_t* const p = row.pixels;
    std::int32_t* const here = row.entries[0][0];
    const std::int32_t end = row.end;
    RowCarry<kFilter> carry = rowCarry;  // a local: byte stores may alias the caller's
    std::int32_t outputs[kRun];
    for (std::int32_t from = row.first; from < end; from += kRun) {
        const std::int32_t to = end - from < kRun ? end : from + kRun;
        InEdgeParts<kFilter, 1>(
            row, from,
            to, [&](auto edge, std::int32_t a, std::int32_t b) __attribute__((always_inline)) {
                for (std::int32_t x = a; x < b; ++x) {
                    const std::uint8_t* px = p + 3 * static_cast<std::ptrdiff_t>(x);
                    const std::int32_t gray = quantize->Base(px);
                    const std::int64_t ahead = std::int64_t{gray} + here[x] + carry.after;
                    Quantized q;
                    if constexpr (decltype(edge)::value)
                        q = quantize->At(ahead + carry.right,
                                         Shares::ClassOf(x, row.y, row.width, row.height));
                    else
                        q = (*quantize)(ahead, carry.right);
                    outputs[x - from] = q.output;
                    here[x] = q.error;
                    carry.Push(q);
                }
            });
        WriteGrayFromPacked(p + 3 * static_cast<std::ptrdiff_t>(from), outputs, to - from);
    }
    rowCarry = carry;
    SpreadRounded<kFilter, 1, typename Q::Format>(row, 0);
}

// Each channel with its own plane, the three side by side so that their chains overlap.
template <const auto& kFilter, typename Q>
[[gnu::always_inline]] inline void ConservingRgbSpan(
    const Q& quantizer, const DiffusionRow<3, kFilter.RowsBelow()>& row,
    RowCarry<kFilter> (&rowCarry)[3]) {
    using Shares = ConservingShares<kFilter>;
    const Q* quantize = &quantizer;
    std::uint8_t* const p = row.pixels;
    std::int32_t* const here0 = row.entries[0][0];
    std::int32_t* const here1 = row.entries[0][1];
    std::int32_t* const here2 = row.entries[0][2];
    RowCarry<kFilter> carry0 = rowCarry[0], carry1 = rowCarry[1], carry2 = rowCarry[2];
    InEdgeParts<kFilter, 3>(
        row, row.first,
        row.end, [&](auto edge, std::int32_t a, std::int32_t b) __attribute__((always_inline)) {
            for (std::int32_t x = a; x < b; ++x) {
                std::uint8_t* px = p + 3 * static_cast<std::ptrdiff_t>(x);
                const std::int64_t ahead0 =
                    std::int64_t{quantize->Base(px[0])} + here0[x] + carry0.after;
                const std::int64_t ahead1 =
                    std::int64_t{quantize->Base(px[1])} + here1[x] + carry1.after;
                const std::int64_t ahead2 =
                    std::int64_t{quantize->Base(px[2])} + here2[x] + carry2.after;
                Quantized q0, q1, q2;
                if constexpr (decltype(edge)::value) {
                    const int edgeClass = Shares::ClassOf(x, row.y, row.width, row.height);
                    q0 = quantize->At(ahead0 + carry0.right, edgeClass);
                    q1 = quantize->At(ahead1 + carry1.right, edgeClass);
                    q2 = quantize->At(ahead2 + carry2.right, edgeClass);
                } else {
                    q0 = (*quantize)(ahead0, carry0.right);
                    q1 = (*quantize)(ahead1, carry1.right);
                    q2 = (*quantize)(ahead2, carry2.right);
                }
                px[0] = static_cast<std::uint8_t>(q0.output);
                px[1] = static_cast<std::uint8_t>(q1.output);
                px[2] = static_cast<std::uint8_t>(q2.output);
                here0[x] = q0.error;
                here1[x] = q1.error;
                here2[x] = q2.error;
                carry0.Push(q0);
                carry1.Push(q1);
                carry2.Push(q2);
            }
        });
    rowCarry[0] = carry0;
    rowCarry[1] = carry1;
    rowCarry[2] = carry2;
    for (int c = 0; c < 3; ++c) SpreadRounded<kFilter, 3, typename Q::Format>(row, c);
}

// The row steps: each row's carries, from one span to the next.
template <const auto& kFilter, typename Q>
struct ConservingMonoRow {
    const Q* quantizer;
    RowCarry<kFilter> carry{};

    [[gnu::always_inline]] void operator()(const DiffusionRow<1, kFilter.RowsBelow()>& row) {
        ConservingMonoSpan<kFilter>(*quantizer, row, carry);
    }
};

template <const auto& kFilter, typename Q>
struct ConservingRgbRow {
    const Q* quantizer;
    RowCarry<kFilter> carry[3]{};

    [[gnu::always_inline]] void operator()(const DiffusionRow<3, kFilter.RowsBelow()>& row) {
        ConservingRgbSpan<kFilter>(*quantizer, row, carry);
    }
};

}  // namespace halftone
