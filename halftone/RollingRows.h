// The other row storage of the diffusion driver: instead of whole-picture planes, a ring of rows
// per plane, as many as one band and the rows its filter reaches below it. The rows are handed to
// the very row steps DiffuseRows makes, over the same wavefront, band by band, so the arithmetic
// and the bytes are the same.
//
// Why the ring suffices: while a band runs, its rows and the kRowsBelow below it are all that is
// read or written, and they take distinct slots. A step adds to the nearer rows below and writes
// the farthest one fresh (it holds nothing before), so a slot a finished row left is written anew
// before it is added to (the wavefront keeps that order, see Filter::Lead). Only the first rows of
// the picture are read or added to before any step wrote them, and the ring starts zeroed, as the
// planes do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "halftone/DiffusionRows.h"
#include "halftone/DiffusionStream.h"
#include "halftone/Threads.h"
#include "parallel/Wavefront.h"

namespace halftone {

template <const auto& kFilter, int kPlanes, typename MakeStep>
class RollingDiffusion final : public DiffusionStream {
public:
    static constexpr int kRowsBelow = kFilter.RowsBelow();

    RollingDiffusion(std::int32_t width, std::int32_t height, std::int32_t bandRows,
                     MakeStep makeStep)
        : m_width(width), m_height(height), m_makeStep(std::move(makeStep)) {
        if (width <= 0 || height <= 0) return;
        m_band = bandRows < 1 ? 1 : bandRows < height ? bandRows : height;
        m_ring = m_band + kRowsBelow;
        m_planeEntries =
            static_cast<std::size_t>(width) * static_cast<std::size_t>(m_ring) + kStagger;
        m_block.reset(static_cast<std::int32_t*>(
            std::calloc(m_planeEntries * kPlanes, sizeof(std::int32_t))));
    }

    // False when the ring could not be allocated (a picture with no pixels needs none).
    bool Ok() const { return m_block != nullptr || m_width <= 0 || m_height <= 0; }

    void Rows(std::uint8_t* rows, std::int32_t count) override {
        if (!m_block) return;
        if (count > m_height - m_y) count = m_height - m_y;
        for (std::int32_t done = 0; done < count; done += m_band) {
            const std::int32_t part = count - done < m_band ? count - done : m_band;
            Band(rows + 3 * static_cast<std::size_t>(m_width) * static_cast<std::size_t>(done),
                 part);
            m_y += part;
        }
    }

private:
    // Each plane a cache line further on, as the whole planes are (see ErrorPlanes).
    static constexpr std::size_t kStagger = 64 / sizeof(std::int32_t);

    void Band(std::uint8_t* rows, std::int32_t count) {
        const auto w = static_cast<std::size_t>(m_width);
        parallel::RunWavefront(
            ThreadPoolInUse(), {m_width, count, kSpanPixels, kFilter.Lead()},
            [&](std::int32_t i) {
                const std::int32_t y = m_y + i;
                DiffusionRow<kPlanes, kRowsBelow> row{
                    rows + 3 * w * static_cast<std::size_t>(i), m_width, 0, 0, {}};
                for (std::int32_t d = 0; d <= kRowsBelow && y + d < m_height; ++d)
                    for (int c = 0; c < kPlanes; ++c)
                        row.entries[d][c] = m_block.get() +
                                            m_planeEntries * static_cast<std::size_t>(c) +
                                            w * static_cast<std::size_t>((y + d) % m_ring);
                return [row, step = m_makeStep()](std::int32_t first, std::int32_t end) mutable {
                    row.first = first;
                    row.end = end;
                    step(row);
                };
            },
            [](std::int32_t) {});
    }

    struct Free {
        void operator()(std::int32_t* block) const { std::free(block); }
    };

    std::int32_t m_width, m_height;
    std::int32_t m_band = 0;  // the most rows one wavefront runs
    std::int32_t m_ring = 0;  // rows per plane
    std::int32_t m_y = 0;     // the next row to treat
    MakeStep m_makeStep;
    std::size_t m_planeEntries = 0;
    std::unique_ptr<std::int32_t[], Free> m_block;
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
