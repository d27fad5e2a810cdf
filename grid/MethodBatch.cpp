// The worker threads take the renders one at a time, in their order, and run each over bands of
// the picture: a band's copy, the figures' window and the packed result are all a render holds.
#include "grid/MethodBatch.h"

#include <algorithm>
#include <new>

#include "image/PackRows.h"
#include "parallel/ThreadPool.h"
#include "pipeline/MethodColours.h"
#include "pipeline/RenderRows.h"
#include "pipeline/ToGray.h"
#include "quality/Reference.h"
#include "stream/BandHeight.h"

namespace grid {
namespace {

// The figures' window as small as it goes (64 rows): many renders are in flight at once.
constexpr std::size_t kFiguresChunkBytes = 1;

}  // namespace

int BatchThreads(const parallel::ThreadPool* pool) {
    return pool ? std::max(1, pool->Threads() - 1) : 1;
}

MethodBatch::MethodBatch(std::shared_ptr<const BatchInput> input, int threads, ResultFunction done,
                         FinishedFunction finished)
    : m_input(std::move(input)), m_done(std::move(done)), m_finished(std::move(finished)) {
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
            if (!Render(input.renders[i], stop, result)) return;
            if (!stop.stop_requested()) m_done(std::move(result));
        } catch (const std::bad_alloc&) {
            // No memory for the bands or the result: the method's tile says so, and the next
            // method tries again with what has been freed meanwhile.
            BatchResult failed;
            failed.code = method.code;
            failed.error = pipeline::NoMemoryMessage(method.caption, input.width, input.height);
            if (!stop.stop_requested()) m_done(std::move(failed));
        }
    }
}

bool MethodBatch::Render(const pipeline::RenderSpec& asked, std::stop_token stop,
                         BatchResult& result) const {
    const BatchInput& input = *m_input;
    const std::int32_t width = input.width, height = input.height;
    const pipeline::MethodInfo& method = *asked.method;
    // The gray pass runs on each band of the given rows, which the figures compare with.
    pipeline::RenderSpec renderSpec = asked;
    renderSpec.gray = false;
    const std::int32_t band = std::max<std::int32_t>(
        1, std::min(stream::BandRowsFor(&method, width, input.bandBytes), height));
    pipeline::RenderRows render(renderSpec, width, height, band);
    if (render.Start() == pipeline::Applied::kNoMemory) {
        result.error = pipeline::NoMemoryMessage(method.caption, width, height);
        return true;
    }
    const std::optional<image::PictureColours> possible = pipeline::PossibleColours(asked);
    image::ChannelValues values{};
    // Past 256 colours the form is the combination of the values each channel can take.
    if (possible && !possible->blackAndWhite && possible->palette.empty() && method.channelValues)
        for (const std::uint8_t v : method.channelValues(asked.levelCount))
            for (auto& channel : values) channel[v] = 1;
    image::RowPacker packer(width, height, possible, values);
    // The packer counts the colours from its indices, without a set of every colour.
    quality::ReferenceMeter meter(width, height, possible && possible->gray, kFiguresChunkBytes,
                                  false);
    const std::size_t rowBytes = std::size_t(width) * 3;
    std::vector<std::uint8_t> given(rowBytes * std::size_t(band));
    std::vector<std::uint8_t> work(given.size());
    for (std::int32_t top = 0; top < height; top += band) {
        if (stop.stop_requested()) return false;
        const std::int32_t count = std::min(band, height - top);
        const std::size_t bytes = rowBytes * std::size_t(count);
        for (std::int32_t row = 0; row < count; ++row) {
            std::uint8_t* line = given.data() + rowBytes * std::size_t(row);
            const std::uint8_t* from = input.picture->Line(top + row, 0, width, line);
            if (from != line) std::copy_n(from, rowBytes, line);
        }
        if (asked.gray) pipeline::ToGray(given.data(), width, count);
        std::copy_n(given.data(), bytes, work.data());
        if (render.Rows(work.data(), count) == pipeline::Applied::kNoMemory) {
            result.error = pipeline::NoMemoryMessage(method.caption, width, height);
            return true;
        }
        meter.Add(given.data(), work.data(), count);
        packer.Add(work.data(), count);
    }
    result.seconds = render.MethodMilliseconds() / 1000;
    result.figures = meter.Result();
    given = {};
    work = {};
    result.picture = packer.Finish();
    result.figures.colours = packer.Colours();
    return true;
}

}  // namespace grid
