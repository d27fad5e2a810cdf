// The pool's job hand-out: one job at a time, its tasks claimed by a shared counter.
#include "parallel/ThreadPool.h"

#include <atomic>
#include <cstdlib>
#include <system_error>

#include "parallel/ThreadCount.h"

namespace parallel {

struct ThreadPool::Job {
    void (*run)(void*, int);
    void* task;
    int count;
    std::atomic<int> next{0};  // the lowest task not yet claimed
    int inside = 0;            // workers that hold the job, under m_mutex
    // The workers that may join it: those numbered below this, the same ones for every job of
    // that size, so that the caches of their processors still hold what the last job left there.
    // (A wavefront over 4096 × 4096 pixels in bands took 15 % less time than with whichever
    // workers came first.)
    int workers = 0;

    void ClaimAll() {
        for (int i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) run(task, i);
    }
};

ThreadPool::ThreadPool(int threads, Sharing sharing) : m_sharing(sharing) {
    // A system that has no thread to spare (limits on threads or address space) leaves fewer
    // workers, down to none: the jobs still run, on fewer threads.
    try {
        for (int i = 1; i < threads; ++i)
            m_workers.emplace_back([this, i](std::stop_token stop) { Work(stop, i - 1); });
    } catch (const std::system_error&) {
    }
}

ThreadPool::~ThreadPool() {
    // All are asked to stop before the first is joined, so that they wake and leave side by side
    // instead of one after another (the workers then join as the vector goes).
    for (std::jthread& worker : m_workers) worker.request_stop();
}

int ThreadPool::ThreadsAllRunning() const {
    const int threads = Threads();
    double load = 0;
    if (m_sharing == Sharing::kExact || threads == 1 || ::getloadavg(&load, 1) != 1) return threads;
    // The caller itself is likely part of that load.
    const int free = MachineThreads() - static_cast<int>(load + 0.5) + 1;
    return free < 1 ? 1 : free < threads ? free : threads;
}

void ThreadPool::Run(int count, void (*run)(void*, int), void* task, int threads) {
    if (count <= 0) return;
    if (threads <= 0 || threads > Threads()) threads = Threads();
    std::unique_lock busy(m_busy, std::try_to_lock);
    if (!busy || threads == 1 || count == 1) {
        for (int i = 0; i < count; ++i) run(task, i);
        return;
    }
    Job job{run, task, count};
    job.workers = threads - 1;
    {
        const std::lock_guard lock(m_mutex);
        m_pJob = &job;
        ++m_nGeneration;
    }
    m_wake.notify_all();
    job.ClaimAll();
    // Every task is claimed; those a worker holds finish before it leaves, and once the job is
    // withdrawn no worker can join it, so the job may end when the last one has left.
    std::unique_lock lock(m_mutex);
    m_pJob = nullptr;
    m_left.wait(lock, [&job] { return job.inside == 0; });
}

void ThreadPool::Work(std::stop_token stop, int index) {
    std::uint64_t seen = 0;
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock lock(m_mutex);
            if (!m_wake.wait(lock, stop, [&] { return m_nGeneration != seen; })) return;
            seen = m_nGeneration;
            job = m_pJob;
            if (job == nullptr || index >= job->workers) continue;  // over, or not for this one
            ++job->inside;
        }
        job->ClaimAll();
        const std::lock_guard lock(m_mutex);
        if (--job->inside == 0) m_left.notify_one();
    }
}

}  // namespace parallel
