// The wavefront runs every span once, in each row's order, never ahead of what the row above has
// finished: a grid whose cells build on their left neighbour and on the row above up to lead
// columns to the right comes out as the plain row-by-row loop makes it, on any number of threads;
// and no more groups of rows are at work at once than threads may take part.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "parallel/ThreadPool.h"
#include "parallel/Wavefront.h"

namespace {

struct Grid {
    std::int32_t width, height, lead;
    std::vector<std::uint32_t> cells;

    Grid(std::int32_t w, std::int32_t h, std::int32_t l)
        : width(w), height(h), lead(l), cells(static_cast<std::size_t>(w) * h) {}

    std::uint32_t& At(std::int32_t x, std::int32_t y) {
        return cells[static_cast<std::size_t>(y) * width + x];
    }

    // Columns first..end − 1 of row y, from the cell to the left and the row above's cells from
    // x − 1 to x + lead.
    void Fill(std::int32_t y, std::int32_t first, std::int32_t end) {
        for (std::int32_t x = first; x < end; ++x) {
            std::uint32_t v = (x > 0 ? At(x - 1, y) : 17u) * 2654435761u + 1;
            if (y > 0)
                for (std::int32_t dx = -1; dx <= lead; ++dx)
                    if (x + dx >= 0 && x + dx < width) v = (v ^ At(x + dx, y - 1)) * 40503u + 7;
            At(x, y) = v;
        }
    }
};

TEST(WavefrontTest, GivesTheRowByRowResultOnAnyNumberOfThreads) {
    std::vector<std::unique_ptr<parallel::ThreadPool>> pools;
    for (const int threads : {1, 2, 3, 7})
        pools.push_back(std::make_unique<parallel::ThreadPool>(threads));
    for (const std::int32_t lead : {0, 1, 2})
        for (const std::int32_t width : {1, 2, 5, 64, 301})
            for (const std::int32_t height : {1, 2, 9, 40})
                for (const std::int32_t span : {1, 3, 16, 1000})
                    for (const std::int32_t group : {1, 3, 16})
                        for (const int most : {0, 2}) {
                            Grid expected(width, height, lead);
                            for (std::int32_t y = 0; y < height; ++y) expected.Fill(y, 0, width);
                            // The rows a group has as the wavefront takes it.
                            const std::int32_t rows = span < lead ? 1 : group;
                            for (const auto& pool : pools) {
                                SCOPED_TRACE(
                                    "lead " + std::to_string(lead) + ", " + std::to_string(width) +
                                    " x " + std::to_string(height) + ", span " +
                                    std::to_string(span) + ", groups of " + std::to_string(group) +
                                    ", " + std::to_string(pool->Threads()) + " threads, at most " +
                                    std::to_string(most));
                                Grid grid(width, height, lead);
                                std::vector<std::int32_t> reached(static_cast<std::size_t>(height),
                                                                  0);
                                std::atomic<bool> inOrder{true};
                                std::atomic<int> atWork{0}, mostAtWork{0};
                                parallel::RunWavefront(
                                    pool.get(), {width, height, span, lead, group, most},
                                    [&](std::int32_t y) {
                                        if (y % rows == 0) {
                                            const int now = atWork.fetch_add(1) + 1;
                                            for (int seen = mostAtWork.load();
                                                 now > seen &&
                                                 !mostAtWork.compare_exchange_weak(seen, now);) {
                                            }
                                        }
                                        return [&, y](std::int32_t first, std::int32_t end) {
                                            std::int32_t& at = reached[static_cast<std::size_t>(y)];
                                            // a span, or a row that runs alone
                                            if (first != at || (end - first > span &&
                                                                (first != 0 || end != width)))
                                                inOrder = false;
                                            at = end;
                                            grid.Fill(y, first, end);
                                            if (end == width &&
                                                (y % rows == rows - 1 || y == height - 1))
                                                atWork.fetch_sub(1);
                                        };
                                    });
                                EXPECT_TRUE(inOrder);
                                // Groups at work at once, which the diffusion's ring relies on.
                                EXPECT_LE(mostAtWork.load(), most > 0 && most < pool->Threads()
                                                                 ? most
                                                                 : pool->Threads());
                                EXPECT_EQ(reached, std::vector<std::int32_t>(
                                                       static_cast<std::size_t>(height), width));
                                ASSERT_EQ(grid.cells, expected.cells);
                            }
                        }
}

}  // namespace
