// The wavefront runs every span once, in each row's order, never ahead of what the row above has
// finished: a grid whose cells build on their left neighbour and on the row above up to lead
// columns to the right comes out as the plain row-by-row loop makes it, on any number of threads.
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
                    for (const std::int32_t group : {1, 3, 16}) {
                        Grid expected(width, height, lead);
                        for (std::int32_t y = 0; y < height; ++y) expected.Fill(y, 0, width);
                        for (const auto& pool : pools) {
                            SCOPED_TRACE("lead " + std::to_string(lead) + ", " +
                                         std::to_string(width) + " x " + std::to_string(height) +
                                         ", span " + std::to_string(span) + ", groups of " +
                                         std::to_string(group) + ", " +
                                         std::to_string(pool->Threads()) + " threads");
                            Grid grid(width, height, lead);
                            std::vector<std::int32_t> reached(static_cast<std::size_t>(height), 0);
                            std::vector<std::atomic<bool>> finished(
                                static_cast<std::size_t>(height));
                            std::atomic<int> releasing{0};
                            std::atomic<bool> inOrder{true}, alone{true}, afterFinish{true};
                            parallel::RunWavefront(
                                pool.get(), {width, height, span, lead, group},
                                [&](std::int32_t y) {
                                    return [&, y](std::int32_t first, std::int32_t end) {
                                        std::int32_t& at = reached[static_cast<std::size_t>(y)];
                                        // a span, or a row that runs alone
                                        if (first != at ||
                                            (end - first > span && (first != 0 || end != width)))
                                            inOrder = false;
                                        at = end;
                                        grid.Fill(y, first, end);
                                        if (end == width)
                                            finished[static_cast<std::size_t>(y)] = true;
                                    };
                                },
                                [&](std::int32_t rows) {
                                    if (releasing.fetch_add(1) != 0) alone = false;
                                    for (std::int32_t y = 0; y < rows; ++y)
                                        if (!finished[static_cast<std::size_t>(y)])
                                            afterFinish = false;
                                    releasing.fetch_sub(1);
                                });
                            EXPECT_TRUE(inOrder);
                            EXPECT_TRUE(alone);
                            EXPECT_TRUE(afterFinish);
                            EXPECT_EQ(reached, std::vector<std::int32_t>(
                                                   static_cast<std::size_t>(height), width));
                            ASSERT_EQ(grid.cells, expected.cells);
                        }
                    }
}

}  // namespace
