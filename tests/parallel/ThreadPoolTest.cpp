// The pool runs every task of a job once, in an order a wavefront can rely on, for one caller or
// several at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "parallel/ThreadPool.h"

namespace {

// How often each task of a job of count tasks ran.
std::vector<int> Runs(parallel::ThreadPool& pool, int count) {
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count > 0 ? count : 0));
    pool.ForEach(count, [&](int i) { runs[static_cast<std::size_t>(i)].fetch_add(1); });
    std::vector<int> result;
    for (const std::atomic<int>& r : runs) result.push_back(r.load());
    return result;
}

TEST(ThreadPoolTest, RunsEveryTaskOnce) {
    for (const int threads : {0, 1, 2, 7}) {
        parallel::ThreadPool pool(threads);
        EXPECT_EQ(pool.Threads(), threads < 1 ? 1 : threads);
        for (const int count : {0, 1, 2, 6, 7, 8, 1000}) {
            SCOPED_TRACE(std::to_string(count) + " tasks on " + std::to_string(threads) +
                         " threads");
            EXPECT_EQ(Runs(pool, count), std::vector<int>(static_cast<std::size_t>(count), 1));
        }
    }
}

// Each task waits until the one before it has finished: with tasks handed out in any other order
// than increasing, some thread would wait for a task no thread will take, and the job would hang.
TEST(ThreadPoolTest, TasksMayWaitForLowerOnes) {
    parallel::ThreadPool pool(7);
    constexpr int kCount = 300;
    std::atomic<int> finished{0};
    std::vector<int> order;
    pool.ForEach(kCount, [&](int i) {
        for (int seen; (seen = finished.load(std::memory_order_acquire)) != i;)
            finished.wait(seen, std::memory_order_acquire);
        order.push_back(i);  // one task at a time, by the waiting above
        finished.store(i + 1, std::memory_order_release);
        finished.notify_all();
    });
    ASSERT_EQ(order.size(), std::size_t{kCount});
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

// A job asked to run on fewer threads than the pool has keeps to them, however long its tasks.
TEST(ThreadPoolTest, KeepsToTheThreadsAJobAsksFor) {
    parallel::ThreadPool pool(6);
    for (const int threads : {1, 2, 5}) {
        std::mutex mutex;
        std::set<std::thread::id> seen;
        pool.ForEach(
            60,
            [&](int) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                const std::lock_guard lock(mutex);
                seen.insert(std::this_thread::get_id());
            },
            threads);
        EXPECT_LE(seen.size(), static_cast<std::size_t>(threads));
        EXPECT_GE(seen.size(), 1u);
    }
}

// An exact pool always offers all its threads; one that yields to load, between one and all.
TEST(ThreadPoolTest, OffersThreadsByItsSharing) {
    parallel::ThreadPool exact(5), yielding(5, parallel::Sharing::kYieldToLoad);
    EXPECT_EQ(exact.ThreadsAllRunning(), 5);
    EXPECT_GE(yielding.ThreadsAllRunning(), 1);
    EXPECT_LE(yielding.ThreadsAllRunning(), 5);
    EXPECT_EQ(parallel::ThreadPool(1, parallel::Sharing::kYieldToLoad).ThreadsAllRunning(), 1);
}

// A caller that finds the workers busy with another caller's job runs its own alone.
TEST(ThreadPoolTest, SeveralCallersAtOnceEachGetEveryTask) {
    parallel::ThreadPool pool(4);
    std::vector<std::vector<int>> results(3);
    {
        std::vector<std::jthread> callers;
        for (std::size_t c = 0; c < results.size(); ++c)
            callers.emplace_back([&, c] {
                for (int round = 0; round < 20; ++round) results[c] = Runs(pool, 500);
            });
    }
    for (const std::vector<int>& runs : results) EXPECT_EQ(runs, std::vector<int>(500, 1));
}

}  // namespace
