// The row scaffolding every diffusion method shares: the rows one row step reads and writes, the
// one driver that runs the steps over a picture, and the gathering of a row's entries from the
// errors of the rows above it by a filter's taps.
//
// A row step sees only the rows handed to it: its pixels, and for each plane its own entries,
// those of the next row, and the errors of the rows above that its filter reaches from there. It
// treats one span of its row's columns at a time, the spans in order: it reads its pixels and its
// entries there, rewrites both (an entry becomes the pixel's error), and writes the entries of the
// next row that the span completes, each gathered whole from this row's errors and those above
// (SpreadSpan); nothing else. So every entry is written once, by one row, and the driver alone
// decides where rows live and in which order, and beside which, they run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "halftone/DiffusionFilters.h"
#include "halftone/ErrorRing.h"
#include "halftone/Halftone.h"
#include "halftone/Threads.h"
#include "halftone/WideVectors.h"
#include "parallel/ThreadPool.h"
#include "parallel/Wavefront.h"

namespace halftone {

template <int kPlanes, int kRowsBelow>
struct DiffusionRow {
    std::uint8_t* pixels;  // width pixels, 3 bytes each
    std::int32_t width;
    std::int32_t first, end;  // the span a step treats: columns first..end − 1
    // entries[0][c]: plane c's entries of this row; entries[1][c]: those of the next row, or null
    // past the last row of the picture.
    std::int32_t* entries[2][kPlanes];
    // above[k − 1][c]: plane c's entries of the row k above, errors by now, for k up to
    // kRowsBelow − 1; null above the first row.
    const std::int32_t* above[kRowsBelow > 1 ? kRowsBelow - 1 : 1][kPlanes];
    std::int32_t y = 0, height = 0;  // the row's place in the picture
};

// How rows run side by side: in groups of kGroupRows rows a thread, each a span of kSpanPixels
// columns behind the one above (see parallel::RunWavefront). Spans this short keep the rows of a
// group within one processor's nearest caches and let enough groups be at work at once; the
// groups keep most of the entries a row leaves for the next on the processor that wrote them.
// (Measured against single rows a thread in spans of 512: the same work took up to 40 % less
// processor time on 8 threads.)
inline constexpr std::int32_t kSpanPixels = 64;
inline constexpr std::int32_t kGroupRows = 8;

// The error rows of one diffusion and the one driver that runs its row steps over them: for each
// row a fresh step object from makeStep(), called as step(const DiffusionRow&) for each span of
// the row, in order. On one thread a row is one span, and the rows run top to bottom. With a pool
// installed the rows run side by side as a wavefront, each span once the row above has treated
// kFilter.Lead() columns past its end: by then every entry the span reads is complete, and no two
// rows write one entry at once (see Filter::Lead). The arithmetic is the same either way, so are
// the bytes.
//
// The entries live in a ring (ErrorRing) with room for every row at work at once, the next row
// below them and the rows above them that their filter reaches, so no two of those share a slot:
// the groups at work are the lowest ones not yet finished, no more of them than threads take
// part, and a group finishes only after the one above it. A slot passes to a new row once every
// row that used it has finished. Each row's entries are written whole by the row above before it
// reads them, so only the first row's slot is read unwritten, and it starts zeroed.
template <const auto& kFilter, int kPlanes>
class ErrorRows {
public:
    static constexpr int kRowsBelow = kFilter.RowsBelow();

    // For a picture width × height whose rows come in runs of at most band rows, on at most
    // threads threads (1 when less).
    ErrorRows(std::int32_t width, std::int32_t height, std::int32_t band, int threads,
              PlaneAllocator& allocator)
        : m_width(width),
          m_height(height),
          m_threads(threads < 1 ? 1 : threads),
          m_ring(width, RingRows(height, band, m_threads), allocator) {}

    // Whether the ring was allocated (a picture with no pixels needs none).
    bool Ok() const { return m_ring.Ok() || m_width <= 0 || m_height <= 0; }

    // Rewrites the picture's rows top..top + count − 1, which lie at rows, count at most the band
    // this was made for. The runs come in order, top to bottom, each picture row once.
    template <typename MakeStep>
    void Run(std::uint8_t* rows, std::int32_t top, std::int32_t count,
             const MakeStep& makeStep) const {
        static_assert(kSpanPixels >= kFilter.Lead() && kGroupRows <= parallel::kMaxGroup);
        if (!m_ring.Ok()) return;
        const auto w = static_cast<std::size_t>(m_width);
        parallel::RunWavefront(
            ThreadPoolInUse(), {m_width, count, kSpanPixels, kFilter.Lead(), kGroupRows, m_threads},
            [&](std::int32_t i) {
                const std::int32_t y = top + i;
                DiffusionRow<kPlanes, kRowsBelow> row{
                    rows + 3 * w * static_cast<std::size_t>(i), m_width, 0, 0, {}, {}, y, m_height};
                for (int c = 0; c < kPlanes; ++c) {
                    row.entries[0][c] = m_ring.Row(c, y);
                    if (y + 1 < m_height) row.entries[1][c] = m_ring.Row(c, y + 1);
                    for (std::int32_t k = 1; k < kRowsBelow && y - k >= 0; ++k)
                        row.above[k - 1][c] = m_ring.Row(c, y - k);
                }
                return [row, step = makeStep()](std::int32_t first, std::int32_t end) mutable {
                    row.first = first;
                    row.end = end;
                    RunStep(step, row);
                };
            });
    }

private:
    // A step runs in the copy for this processor's vectors, out of line: inside the picture loop
    // the compiler ran short of registers and put the chain's running shares on the stack. (Made
    // here, the copies are one per kind of step, not one per method and path.)
    template <typename Step>
    static void RunStep(Step& step, const DiffusionRow<kPlanes, kRowsBelow>& row) {
        OnWidestVectors([&]() __attribute__((always_inline)) { step(row); });
    }

    // The rows at work at once in a run, the next one and those above them that are read: the
    // picture's when fewer.
    static std::int32_t RingRows(std::int32_t height, std::int32_t band, int threads) {
        const std::int64_t atWork = std::int64_t{threads} * kGroupRows;
        const std::int64_t rows = (band < atWork ? band : atWork) + kRowsBelow;
        return static_cast<std::int32_t>(rows < height ? rows : height);
    }

    std::int32_t m_width, m_height;
    int m_threads;
    ErrorRing<kPlanes> m_ring;
};

// The one way into a whole-picture diffusion method: the size guards, the error rows (all or
// none, or the picture stays as it is), then every row as one run.
template <const auto& kFilter, int kPlanes, typename MakeStep>
Diffusion DiffuseRows(std::uint8_t* work, std::int32_t width, std::int32_t height,
                      PlaneAllocator& allocator, const MakeStep& makeStep) {
    if (width <= 0 || height <= 0) return Diffusion::kDone;
    // No object may exceed PTRDIFF_MAX bytes, so no such picture can be the one given; asking
    // for its rows would only provoke the allocator.
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) >
        static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) / 3)
        return Diffusion::kNoMemory;
    const parallel::ThreadPool* pool = ThreadPoolInUse();
    const ErrorRows<kFilter, kPlanes> rows(width, height, height, pool ? pool->Threads() : 1,
                                           allocator);
    if (!rows.Ok()) return Diffusion::kNoMemory;
    rows.Run(work, 0, height, makeStep);
    return Diffusion::kDone;
}

// The shares of the per-share rounding methods: each rounded down on its own, in channel units.
template <const auto& kFilter>
struct FloorShares {
    template <std::int32_t kWeight>
    static std::int32_t Of(std::int32_t error) {
        return FloorShare<kWeight, kFilter.denominator>(error);
    }
};

namespace spread_detail {

// The share of tap kTap for entry x of the next row, from the errors of the row the tap reaches
// it from (sources[dy − 1]), 0 for a tap from beyond the sources or, if kChecked, from beyond
// either end of the row.
template <const auto& kFilter, int kSources, typename Shares, bool kChecked, std::size_t kTap>
[[gnu::always_inline]] inline std::int32_t Term(const std::int32_t* const* sources, std::int32_t x,
                                                std::int32_t width) {
    constexpr Tap tap = kFilter.taps[kTap];
    if constexpr (tap.dy < 1 || tap.dy > kSources) {
        return 0;
    } else {
        if (kChecked && (x - tap.dx < 0 || x - tap.dx >= width)) return 0;
        const std::int32_t entry = sources[tap.dy - 1][x - tap.dx];
        // A share rule that hands out units by tap order needs the tap, not only its weight.
        if constexpr (requires { Shares::template OfTap<kTap>(entry); })
            return Shares::template OfTap<kTap>(entry);
        else
            return Shares::template Of<tap.weight>(entry);
    }
}

template <const auto& kFilter, int kSources, typename Shares, bool kChecked, std::size_t... kTaps>
[[gnu::always_inline]] inline std::int32_t Gather(const std::int32_t* const* sources,
                                                  std::int32_t x, std::int32_t width,
                                                  std::index_sequence<kTaps...>) {
    return (0 + ... + Term<kFilter, kSources, Shares, kChecked, kTaps>(sources, x, width));
}

// How far left or right a tap from the sources reaches.
template <const auto& kFilter, int kSources>
constexpr std::int32_t ReachOf() {
    std::int32_t reach = 0;
    for (const Tap& t : kFilter.taps)
        if (t.dy >= 1 && t.dy <= kSources)
            reach = t.dx < -reach ? -t.dx : t.dx > reach ? t.dx : reach;
    return reach;
}

}  // namespace spread_detail

// Column x of the next row gets the shares of the errors at x − dx of the filter's taps, each
// tap dy rows down from sources[dy − 1] (the errors of this row, then of the rows above it; a
// tap from farther up adds nothing), those beyond either end dropped; the edge columns apart,
// so that the interior loop has no tests and vectorises (always inlined, so on the vectors of the
// row step's copy, see WideVectors.h). Nothing else writes those entries, so
// they are written, not added to. Shares::Of<weight>(entry), or Shares::OfTap<tap index>(entry)
// where the rule has it, is one share. Columns from..to − 1
// only.
template <const auto& kFilter, int kSources, typename Shares>
[[gnu::always_inline]] inline void SpreadColumns(const std::int32_t* const (&sources)[kSources],
                                                 std::int32_t* below, std::int32_t width,
                                                 std::int32_t from, std::int32_t to) {
    using Taps = std::make_index_sequence<kFilter.kTaps>;
    constexpr std::int32_t reach = spread_detail::ReachOf<kFilter, kSources>();
    const auto within = [from, to](std::int32_t x) { return x < from ? from : x > to ? to : x; };
    const std::int32_t lead = within(width < reach ? width : reach);
    const std::int32_t tail = within(width - reach > lead ? width - reach : lead);
    for (std::int32_t x = from; x < lead; ++x)
        below[x] =
            spread_detail::Gather<kFilter, kSources, Shares, true>(sources, x, width, Taps{});
    for (std::int32_t x = lead; x < tail; ++x)
        below[x] =
            spread_detail::Gather<kFilter, kSources, Shares, false>(sources, x, width, Taps{});
    for (std::int32_t x = tail; x < to; ++x)
        below[x] =
            spread_detail::Gather<kFilter, kSources, Shares, true>(sources, x, width, Taps{});
}

// The columns of the next row that the span first..end − 1 completes, this row's errors being
// those of columns 0..end − 1 (the rows above are ahead): all up to end − LeftReach(1), and the
// rest at the row's end. The spans of a row, in order, so gather every column once.
template <const auto& kFilter, int kSources, typename Shares>
[[gnu::always_inline]] inline void SpreadSpan(const std::int32_t* const (&sources)[kSources],
                                              std::int32_t* below, std::int32_t width,
                                              std::int32_t first, std::int32_t end) {
    constexpr std::int32_t left = kFilter.LeftReach(1);
    const auto complete = [width](std::int32_t e) {
        return e == width ? width : e > left ? e - left : 0;
    };
    SpreadColumns<kFilter, kSources, Shares>(sources, below, width, complete(first), complete(end));
}

}  // namespace halftone
