// Rows that each build on the rows above them, run side by side as a wavefront: each row follows
// the one above a few columns behind, so that every thread has a row to work on.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <thread>

#include "parallel/ThreadPool.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace parallel {

struct WavefrontShape {
    std::int32_t width = 0;   // columns of every row
    std::int32_t height = 0;  // rows
    std::int32_t span = 0;    // columns a row does at a time, at least 1
    std::int32_t lead = 0;    // columns the row above must be ahead of a span's end
    std::int32_t group = 1;   // rows one thread takes together, 1..kMaxGroup (1 if span < lead)
    int threads = 0;          // the most threads that take part, 0 for as many as the pool has
};

inline constexpr std::int32_t kMaxGroup = 16;

namespace wavefront_detail {

// How long a waiting row spins: far less than a time slice, some hundred spans of a row's work.
inline constexpr std::chrono::microseconds kSpin{200};

// How far one row has come: the columns its finished spans cover. One cache line each, so that a
// row publishing its progress does not disturb the rows beside it.
struct alignas(64) Progress {
    std::atomic<std::int32_t> done{0};
    std::atomic<bool> sleeper{false};  // the row below sleeps, or is about to, on done

    // The sleeper flag and done are both stored before the other is read (sequentially
    // consistent): either this sees the flag, or the sleeper sees the new count before it sleeps.
    // So a row nobody waits for makes no system call.
    void Publish(std::int32_t columns) {
        done.store(columns);
        if (sleeper.load()) done.notify_all();
    }

    // A row that waits spins a moment, since the row above is usually only a span's work away,
    // then yields a few times, and then sleeps until that row publishes again: a thread the
    // machine has descheduled must not have the others spin on. (On a busy machine the yields
    // did better than going to sleep at once: a sleeper's wake-up costs the row above a system
    // call and the sleeper the scheduler's delay.) The spin is measured in time, not in pauses,
    // whose length differs some tenfold between processors: a few microseconds were less than one
    // span of the rows above, so that every small delay up there ended in yields, and a yield on
    // a machine with other work to run gives the processor away for a whole time slice. Spinning
    // up to kSpin took a quarter to a half off a 4096 × 4096 diffusion on 15 threads of a busy
    // machine, and nothing measurable off one on 4.
    void WaitFor(std::int32_t columns) {
        const auto until = std::chrono::steady_clock::now() + kSpin;
        do {
            for (int spin = 0; spin < 16; ++spin) {
                if (done.load(std::memory_order_acquire) >= columns) return;
#if defined(__x86_64__) || defined(__i386__)
                _mm_pause();
#endif
            }
        } while (std::chrono::steady_clock::now() < until);
        for (int yield = 0; yield < 32; ++yield) {
            if (done.load(std::memory_order_acquire) >= columns) return;
            std::this_thread::yield();
        }
        sleeper.store(true);
        for (std::int32_t seen; (seen = done.load()) < columns;) done.wait(seen);
        sleeper.store(false);
    }
};

}  // namespace wavefront_detail

// For every row y of shape, makes a row object with makeRow(y) and calls it as row(first, end) for
// every span [first, end) of its columns, in order, each row on one thread: the object carries
// what a row passes from one span to the next. The span of row y that ends at end starts only
// once row y − 1 has finished its spans up to column min(width, end + lead): it sees all that the
// row above did there (and, the rows above that being as far ahead again, all that they did up
// to lead columns further each).
//
// Rows that run side by side go in spans of shape.span columns (the last one what is left), and
// in groups of shape.group rows, each group on one thread, which runs them one span behind each
// other: span k of a row right after span k + 1 of the row above. So the entries a row leaves
// for the next are read at once and by the same processor, and only a group's first row has to
// look at another thread's progress. The groups are handed to the pool's threads in order, so
// the lowest group at work never waits; no more threads take part than groups can be at work at
// once, nor than the pool has running at once (ThreadPool::ThreadsAllRunning), nor than
// shape.threads. So the groups at work are the lowest unfinished ones, no more of them than the
// threads taking part, and a group finishes only after the one above it. Where that comes
// to one thread (no pool, a picture of one group, a busy machine) or the progress counters find
// no memory, the rows run in order on the calling thread, each in one span: the same results.
template <typename MakeRow>
void RunWavefront(ThreadPool* pool, const WavefrontShape& shape, MakeRow&& makeRow) {
    const std::int32_t width = shape.width, height = shape.height, step = shape.span;
    // Within a group the row above is one span ahead, which must cover the lead.
    const std::int32_t group = shape.group < 1 || step < shape.lead ? 1
                               : shape.group > kMaxGroup            ? kMaxGroup
                                                                    : shape.group;
    if (width <= 0 || height <= 0 || step <= 0) return;
    const std::int32_t spans = (width - 1) / step + 1, groups = (height - 1) / group + 1;
    int threads = 1;
    if (pool != nullptr && groups > 1) {
        const std::int32_t atOnce = (spans + group - 1) / group + 1;
        threads = pool->ThreadsAllRunning();
        if (atOnce < threads) threads = static_cast<int>(atOnce);
        if (shape.threads > 0 && shape.threads < threads) threads = shape.threads;
    }
    std::unique_ptr<wavefront_detail::Progress[]> progress;
    if (threads > 1) progress.reset(new (std::nothrow) wavefront_detail::Progress[groups]);
    if (!progress) {
        for (std::int32_t y = 0; y < height; ++y) makeRow(y)(0, width);
        return;
    }
    using Row = decltype(makeRow(std::int32_t{0}));
    pool->ForEach(
        groups,
        [&](int g) {
            const std::int32_t top = g * group;
            const std::int32_t rows = height - top < group ? height - top : group;
            std::optional<Row> row[kMaxGroup];
            for (std::int32_t i = 0; i < rows; ++i) row[i].emplace(makeRow(top + i));
            // Step s: row i of the group does its span s − i.
            for (std::int32_t s = 0; s < spans + rows - 1; ++s)
                for (std::int32_t i = 0; i < rows && s - i >= 0; ++i) {
                    const std::int32_t k = s - i;
                    if (k >= spans) continue;
                    const std::int32_t first = k * step;
                    const std::int32_t end = width - first > step ? first + step : width;
                    if (i == 0 && g > 0)
                        progress[g - 1].WaitFor(width - end > shape.lead ? end + shape.lead
                                                                         : width);
                    (*row[i])(first, end);
                    if (i == rows - 1) progress[g].Publish(end);
                }
        },
        threads);
}

}  // namespace parallel
