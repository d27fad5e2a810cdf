// The worker threads take the methods one at a time, in the table's order.
#include "grid/MethodBatch.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "parallel/ThreadPool.h"
#include "pipeline/ToGray.h"
#include "quality/Reference.h"

namespace grid {

int BatchThreads(const parallel::ThreadPool* pool) {
    return pool ? std::max(1, pool->Threads() - 1) : 1;
}

MethodBatch::MethodBatch(std::shared_ptr<const BatchInput> input, int threads, ResultFunction done,
                         FinishedFunction finished)
    : m_input(std::move(input)),
      m_given(m_input->work),
      m_done(std::move(done)),
      m_finished(std::move(finished)) {
    // The gray pass is the same for every method: once, before any starts.
    if (m_input->gray) pipeline::ToGray(m_given.data(), m_input->width, m_input->height);
    const int count = std::clamp<int>(threads, 1, int(pipeline::Methods().size()));
    m_working = count;
    for (int i = 0; i < count; ++i)
        m_threads.emplace_back([this](std::stop_token stop) { Work(stop); });
}

MethodBatch::~MethodBatch() {
    Cancel();
    m_threads.clear();  // joins
}

void MethodBatch::Cancel() {
    for (std::jthread& thread : m_threads) thread.request_stop();
}

void MethodBatch::Wait() {
    for (std::jthread& thread : m_threads)
        if (thread.joinable()) thread.join();
}

void MethodBatch::Work(std::stop_token stop) {
    Run(stop);
    if (m_working.fetch_sub(1) == 1 && m_finished) m_finished();
}

void MethodBatch::Run(std::stop_token stop) {
    const auto methods = pipeline::Methods();
    const BatchInput& input = *m_input;
    while (!stop.stop_requested()) {
        const std::size_t i = m_next.fetch_add(1);
        if (i >= methods.size()) return;
        try {
            BatchResult result;
            result.code = methods[i].code;
            result.work = m_given;
            const auto start = std::chrono::steady_clock::now();
            const pipeline::Applied applied = pipeline::ApplyMethod(
                result.code, result.work.data(), input.width, input.height, input.levels);
            result.seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (applied == pipeline::Applied::kNoMemory) {
                result.work = {};
                result.error =
                    pipeline::NoMemoryMessage(methods[i].caption, input.width, input.height);
            } else {
                // The calling thread alone: the batch already keeps the processors busy.
                result.figures = quality::MeasureAgainstReference(
                    m_given.data(), result.work.data(), input.width, input.height, nullptr);
            }
            if (!stop.stop_requested()) m_done(std::move(result));
        } catch (const std::bad_alloc&) {
            // No memory for the copy or the figures: the method's tile says so, and the next
            // method tries again with what has been freed meanwhile.
            BatchResult failed;
            failed.code = methods[i].code;
            failed.error = pipeline::NoMemoryMessage(methods[i].caption, input.width, input.height);
            if (!stop.stop_requested()) m_done(std::move(failed));
        }
    }
}

}  // namespace grid
