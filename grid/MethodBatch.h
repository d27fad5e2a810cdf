// Many renders of one picture (for the grid, one for each method of the table) run on worker
// threads. Each result is the core's output for its render, byte for byte: the gray pass when
// asked, then the method, exactly as one display runs it, but band by band, each band packed as
// it comes into the result's smallest exact form, so that a result of every method fits beside
// the picture and the renders in flight hold only a few bands each.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pipeline/RenderSpec.h"
#include "quality/Figures.h"
#include "surface/PackedPicture.h"

namespace parallel {
class ThreadPool;
}

namespace grid {

// A picture, its lines those of its work image, and the renders to run on it.
struct BatchInput {
    std::int32_t width = 0;
    std::int32_t height = 0;
    // In its smallest exact form, shared with whatever shows it, so that it is held once.
    std::shared_ptr<const surface::PackedPicture> picture;
    // Each with a method, all with the same gray choice; the counts as a method receives them
    // (already cut).
    std::vector<pipeline::RenderSpec> renders;
    // About how many bytes of work rows a band of a render takes (stream::BandRowsFor): small
    // beside the packed results, so that a batch of every method on the processors at once holds
    // little more than its results.
    std::size_t bandBytes = 1u << 19;
};

// One method's result.
struct BatchResult {
    int code = 0;
    surface::PackedPicture picture;  // the result, packed; empty after an error
    quality::Figures figures;        // against its reference (quality/Reference.h)
    std::string error;               // why the method could not run, for the user
    double seconds = 0;              // the method's own run time
};

// How many methods a batch should run at once beside the program's pool: one fewer than the
// pool's threads (the user's own thread keeps a processor), at least one. So a count the user
// gave the pool holds for the batch too. Without a pool, one.
int BatchThreads(const parallel::ThreadPool* pool);

class MethodBatch {
public:
    // Called on a worker thread, once per method that ran to its end before a cancel, in no
    // fixed order.
    using ResultFunction = std::function<void(BatchResult&&)>;
    // Called once on the last worker thread to leave, after its last result.
    using FinishedFunction = std::function<void()>;

    // Starts the renders at once on up to threads worker threads (at least one).
    MethodBatch(std::shared_ptr<const BatchInput> input, int threads, ResultFunction done,
                FinishedFunction finished = {});
    // Cancels, then waits for the methods still running: no thread is left behind.
    ~MethodBatch();
    MethodBatch(const MethodBatch&) = delete;
    MethodBatch& operator=(const MethodBatch&) = delete;

    // No further method starts; those running finish but are not delivered. Returns at once.
    void Cancel();
    // Returns when every method has been delivered, or after a cancel when the workers have left.
    void Wait();

private:
    void Work(std::stop_token stop);
    void Run(std::stop_token stop);
    // Runs one render into result; false when a cancel stopped it.
    bool Render(const pipeline::RenderSpec& asked, std::stop_token stop, BatchResult& result) const;

    std::shared_ptr<const BatchInput> m_input;
    ResultFunction m_done;
    FinishedFunction m_finished;
    std::atomic<std::size_t> m_next{0};
    std::atomic<int> m_working{0};        // workers not yet left
    std::vector<std::jthread> m_threads;  // last: they stop and join before the rest goes
};

}  // namespace grid
