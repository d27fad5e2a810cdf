// The diffusion methods as streams: the error rows and driver of the whole-picture methods
// (ErrorRows), run over each band the stream is handed as it comes, with the very row steps
// DiffuseRows makes, so the arithmetic and the bytes are the same. The ring carries the rows
// below a band that its last rows reach on to the next band.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "halftone/DiffusionRows.h"
#include "halftone/DiffusionStream.h"
#include "halftone/Halftone.h"
#include "halftone/Threads.h"
#include "parallel/ThreadPool.h"

namespace halftone {

template <const auto& kFilter, int kPlanes, typename MakeStep>
class RollingDiffusion final : public DiffusionStream {
public:
    // Its rows for the threads of the pool in use now: a band later run on a larger pool runs on
    // as many threads as this one has.
    RollingDiffusion(std::int32_t width, std::int32_t height, std::int32_t bandRows,
                     MakeStep makeStep)
        : m_width(width),
          m_height(height),
          m_band(bandRows < 1        ? 1
                 : bandRows < height ? bandRows
                                     : height),
          m_makeStep(std::move(makeStep)),
          m_rows(width, height, m_band, PoolThreads(), SystemPlanes()) {}

    // False when the ring could not be allocated (a picture with no pixels needs none).
    bool Ok() const { return m_rows.Ok(); }

    void Rows(std::uint8_t* rows, std::int32_t count) override {
        if (m_width <= 0 || m_height <= 0) return;
        if (count > m_height - m_y) count = m_height - m_y;
        for (std::int32_t done = 0; done < count; done += m_band) {
            const std::int32_t part = count - done < m_band ? count - done : m_band;
            m_rows.Run(
                rows + 3 * static_cast<std::size_t>(m_width) * static_cast<std::size_t>(done), m_y,
                part, m_makeStep);
            m_y += part;
        }
    }

private:
    static int PoolThreads() {
        const parallel::ThreadPool* pool = ThreadPoolInUse();
        return pool ? pool->Threads() : 1;
    }

    std::int32_t m_width, m_height;
    std::int32_t m_band;   // the most rows one run takes
    std::int32_t m_y = 0;  // the next row to treat
    MakeStep m_makeStep;
    ErrorRows<kFilter, kPlanes> m_rows;
};

// The stream of a method whose rows makeStep() makes steps for, as DiffuseRows takes it; null
// without memory for its ring.
template <const auto& kFilter, int kPlanes, typename MakeStep>
std::unique_ptr<DiffusionStream> RollRows(std::int32_t width, std::int32_t height,
                                          std::int32_t bandRows, MakeStep makeStep) {
    std::unique_ptr<RollingDiffusion<kFilter, kPlanes, MakeStep>> stream(
        new (std::nothrow) RollingDiffusion<kFilter, kPlanes, MakeStep>(width, height, bandRows,
                                                                        std::move(makeStep)));
    if (!stream || !stream->Ok()) return nullptr;
    return stream;
}

// What a method gives for a level count it refuses: the rows as they are.
class UnchangedRows final : public DiffusionStream {
public:
    void Rows(std::uint8_t*, std::int32_t) override {}
};

}  // namespace halftone
