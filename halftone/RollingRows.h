// The other row storage of the diffusion driver: instead of whole-picture planes, a ring of the
// rows a filter reaches (the row at hand and kRowsBelow more) per plane. The rows are handed to
// the very row steps DiffuseRows calls, in the same order, so the arithmetic is the same.
//
// Why a ring of kRowsBelow + 1 rows is enough: a step adds to the nearer rows below and writes
// the farthest one fresh (it holds nothing before), so the slot a finished row leaves is exactly
// the one the next step writes fresh. Only the first rows are read or added to before any step
// wrote them, and the ring starts zeroed, as the planes do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "halftone/DiffusionRows.h"
#include "halftone/DiffusionStream.h"

namespace halftone {

template <int kPlanes, int kRowsBelow, typename Step>
class RollingDiffusion final : public DiffusionStream {
public:
    RollingDiffusion(std::int32_t width, std::int32_t height, Step step)
        : m_width(width), m_height(height), m_step(std::move(step)) {
        if (width <= 0 || height <= 0) return;
        m_planeEntries = static_cast<std::size_t>(width) * kRing + kStagger;
        m_block.reset(static_cast<std::int32_t*>(
            std::calloc(m_planeEntries * kPlanes, sizeof(std::int32_t))));
    }

    // False when the ring could not be allocated (a picture with no pixels needs none).
    bool Ok() const { return m_block != nullptr || m_width <= 0 || m_height <= 0; }

    void Rows(std::uint8_t* rows, std::int32_t count) override {
        if (!m_block) return;
        const auto w = static_cast<std::size_t>(m_width);
        for (std::int32_t i = 0; i < count && m_y < m_height; ++i, ++m_y) {
            DiffusionRow<kPlanes, kRowsBelow> row{
                rows + 3 * w * static_cast<std::size_t>(i), m_width, {}};
            for (std::int32_t d = 0; d <= kRowsBelow && m_y + d < m_height; ++d)
                for (int c = 0; c < kPlanes; ++c)
                    row.entries[d][c] = m_block.get() +
                                        m_planeEntries * static_cast<std::size_t>(c) +
                                        w * static_cast<std::size_t>((m_y + d) % kRing);
            m_step(row);
        }
    }

private:
    static constexpr int kRing = kRowsBelow + 1;
    // Each plane a cache line further on, as the whole planes are (see ErrorPlanes).
    static constexpr std::size_t kStagger = 64 / sizeof(std::int32_t);

    struct Free {
        void operator()(std::int32_t* block) const { std::free(block); }
    };

    std::int32_t m_width, m_height;
    std::int32_t m_y = 0;  // the next row to treat
    Step m_step;
    std::size_t m_planeEntries = 0;
    std::unique_ptr<std::int32_t[], Free> m_block;
};

// The stream of a method whose row step is step, or null without memory for its ring.
template <int kPlanes, int kRowsBelow, typename Step>
std::unique_ptr<DiffusionStream> RollRows(std::int32_t width, std::int32_t height, Step step) {
    auto stream = std::make_unique<RollingDiffusion<kPlanes, kRowsBelow, Step>>(width, height,
                                                                                std::move(step));
    if (!stream->Ok()) return nullptr;
    return stream;
}

// What a method gives for a level count it refuses: the rows as they are.
class UnchangedRows final : public DiffusionStream {
public:
    void Rows(std::uint8_t*, std::int32_t) override {}
};

}  // namespace halftone
