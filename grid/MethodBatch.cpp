// The worker threads take the renders one at a time, in their order.
#include "grid/MethodBatch.h"

#include <algorithm>
#include <new>

#include "image/PackPicture.h"
#include "parallel/ThreadPool.h"
#include "pipeline/RenderRows.h"
#include "pipeline/ToGray.h"
#include "quality/Reference.h"

namespace grid {

int BatchThreads(const parallel::ThreadPool* pool) {
    return pool ? std::max(1, pool->Threads() - 1) : 1;
}

MethodBatch::MethodBatch(std::shared_ptr<const BatchInput> input, int threads, ResultFunction done,
                         FinishedFunction finished)
    : m_input(std::move(input)), m_done(std::move(done)), m_finished(std::move(finished)) {
    // The gray pass is the same for every render: once, before any starts, and the renders run
    // without it on the picture it gave.
    if (!m_input->renders.empty() && m_input->renders.front().gray) {
        m_gray = m_input->work;
        pipeline::ToGray(m_gray.data(), m_input->width, m_input->height);
    }
    const int count = std::clamp<int>(threads, 1, int(m_input->renders.size()));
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
    const BatchInput& input = *m_input;
    while (!stop.stop_requested()) {
        const std::size_t i = m_next.fetch_add(1);
        if (i >= input.renders.size()) return;
        const pipeline::MethodInfo& method = *input.renders[i].method;
        try {
            BatchResult result;
            result.code = method.code;
            const std::uint8_t* given = Given();
            std::vector<std::uint8_t> work(given,
                                           given + std::size_t(input.width) * input.height * 3);
            pipeline::RenderSpec renderSpec = input.renders[i];
            renderSpec.gray = false;  // the given picture has had it
            pipeline::RenderRows render(renderSpec, input.width, input.height,
                                        pipeline::RenderRows::kWholePicture);
            const pipeline::Applied applied = render.Rows(work.data(), input.height);
            result.seconds = render.MethodMilliseconds() / 1000;
            if (applied == pipeline::Applied::kNoMemory) {
                result.error = pipeline::NoMemoryMessage(method.caption, input.width, input.height);
            } else {
                // The calling thread alone: the batch already keeps the processors busy.
                result.figures = quality::MeasureAgainstReference(given, work.data(), input.width,
                                                                  input.height, nullptr);
                result.picture =
                    image::PackPicture(work.data(), input.width, input.height, nullptr);
            }
            work = {};  // before the grid takes its time with the result
            if (!stop.stop_requested()) m_done(std::move(result));
        } catch (const std::bad_alloc&) {
            // No memory for the copy or the figures: the method's tile says so, and the next
            // method tries again with what has been freed meanwhile.
            BatchResult failed;
            failed.code = method.code;
            failed.error = pipeline::NoMemoryMessage(method.caption, input.width, input.height);
            if (!stop.stop_requested()) m_done(std::move(failed));
        }
    }
}

}  // namespace grid
