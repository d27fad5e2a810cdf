// The row scaffolding every diffusion method shares: the rows one row step reads and writes, the
// one driver that runs the steps over a picture, and the spreading of a row's errors onto the
// rows below by a filter's taps.
//
// A row step sees only the rows handed to it: its pixels, and for each plane its own entries and
// those of the rows below that its filter reaches. It reads its pixels and its entries, rewrites
// both, and adds to or writes the rows below; nothing else. So the driver alone decides where
// rows live and in which order they run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "halftone/DiffusionFilters.h"
#include "halftone/ErrorPlanes.h"
#include "halftone/Halftone.h"

namespace halftone {

template <int kPlanes, int kRowsBelow>
struct DiffusionRow {
    std::uint8_t* pixels;  // width pixels, 3 bytes each
    std::int32_t width;
    // entries[0][c]: plane c's entries of this row; entries[d][c]: those of the row d below, or
    // null past the last row of the picture.
    std::int32_t* entries[kRowsBelow + 1][kPlanes];
};

// The one way into a diffusion method: the size guard, the planes (all or none, or the picture
// stays as it is), then step(const DiffusionRow&) for each row, top to bottom. A finished row's
// entries are never read again, and their pages may go back.
template <int kPlanes, int kRowsBelow, typename Step>
Diffusion DiffuseRows(std::uint8_t* work, std::int32_t width, std::int32_t height,
                      PlaneAllocator& allocator, const Step& step) {
    if (width <= 0 || height <= 0) return Diffusion::kDone;
    ErrorPlanes<kPlanes> planes(width, height, allocator);
    if (!planes.Ok()) return Diffusion::kNoMemory;
    const auto w = static_cast<std::size_t>(width);
    for (std::int32_t y = 0; y < height; ++y) {
        DiffusionRow<kPlanes, kRowsBelow> row{
            work + 3 * w * static_cast<std::size_t>(y), width, {}};
        for (std::int32_t d = 0; d <= kRowsBelow && y + d < height; ++d)
            for (int c = 0; c < kPlanes; ++c)
                row.entries[d][c] = planes[c] + w * static_cast<std::size_t>(y + d);
        step(row);
        planes.RowsDone(y + 1);
    }
    return Diffusion::kDone;
}

// The shares of the per-share rounding methods: each rounded down on its own, in channel units.
template <const auto& kFilter>
struct FloorShares {
    template <std::int32_t kWeight>
    static std::int32_t Of(std::int32_t error) {
        return FloorShare<kWeight, kFilter.shift>(error);
    }
};

namespace spread_detail {

template <const auto& kFilter, std::int32_t kDy, typename Shares, bool kChecked, std::size_t kTap>
[[gnu::always_inline]] inline std::int32_t Term(const std::int32_t* errors, std::int32_t x,
                                                std::int32_t width) {
    constexpr Tap tap = kFilter.taps[kTap];
    if constexpr (tap.dy != kDy) {
        return 0;
    } else {
        if (kChecked && (x - tap.dx < 0 || x - tap.dx >= width)) return 0;
        return Shares::template Of<tap.weight>(errors[x - tap.dx]);
    }
}

template <const auto& kFilter, std::int32_t kDy, typename Shares, bool kChecked,
          std::size_t... kTaps>
[[gnu::always_inline]] inline std::int32_t Gather(const std::int32_t* errors, std::int32_t x,
                                                  std::int32_t width,
                                                  std::index_sequence<kTaps...>) {
    return (0 + ... + Term<kFilter, kDy, Shares, kChecked, kTaps>(errors, x, width));
}

template <const auto& kFilter, std::int32_t kDy>
constexpr std::int32_t ReachOn() {
    std::int32_t reach = 0;
    for (const Tap& t : kFilter.taps)
        if (t.dy == kDy) reach = t.dx < -reach ? -t.dx : t.dx > reach ? t.dx : reach;
    return reach;
}

}  // namespace spread_detail

// Column x of the row kDy below gets the shares of the errors at x − dx of the filter's taps on
// that row, those beyond either end dropped; the edge columns apart, so that the interior loop
// has no tests and vectorises. The nearest rows add to what earlier rows left there; the farthest
// row holds nothing before, so kAdd false writes it. Shares::Of<weight>(entry) is one share.
template <const auto& kFilter, std::int32_t kDy, bool kAdd, typename Shares>
void SpreadRow(const std::int32_t* errors, std::int32_t* below, std::int32_t width) {
    using Taps = std::make_index_sequence<kFilter.kTaps>;
    constexpr std::int32_t reach = spread_detail::ReachOn<kFilter, kDy>();
    const auto put = [below](std::int32_t x, std::int32_t share) {
        if constexpr (kAdd)
            below[x] += share;
        else
            below[x] = share;
    };
    const std::int32_t lead = width < reach ? width : reach;
    const std::int32_t tail = width - reach > lead ? width - reach : lead;
    for (std::int32_t x = 0; x < lead; ++x)
        put(x, spread_detail::Gather<kFilter, kDy, Shares, true>(errors, x, width, Taps{}));
    for (std::int32_t x = lead; x < tail; ++x)
        put(x, spread_detail::Gather<kFilter, kDy, Shares, false>(errors, x, width, Taps{}));
    for (std::int32_t x = tail; x < width; ++x)
        put(x, spread_detail::Gather<kFilter, kDy, Shares, true>(errors, x, width, Taps{}));
}

}  // namespace halftone
