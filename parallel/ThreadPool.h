// A small pool of worker threads that run one job at a time beside the thread that asked for it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace parallel {

// Whether a pool gives way to the rest of the machine: see ThreadsAllRunning.
enum class Sharing { kExact, kYieldToLoad };

class ThreadPool {
public:
    // threads counts the calling thread, so the pool starts threads − 1 workers; 1 or less
    // starts none. Workers sleep while there is no job.
    explicit ThreadPool(int threads, Sharing sharing = Sharing::kExact);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Threads a job may run on, the calling one included.
    int Threads() const { return static_cast<int>(m_workers.size()) + 1; }

    // Threads a job should ask for whose threads make progress only while all of them run (a
    // wavefront, where one thread the machine holds back soon holds back every row below it):
    // Threads(), or for a pool that yields to load, no more than the processors that the
    // machine's load over the last minute leaves free, at least one. On a machine busy with
    // other work such a job does better on fewer threads than on threads that take turns.
    int ThreadsAllRunning() const;

    // Runs task(i) for every i in 0..count − 1 and returns when all have finished. The tasks are
    // handed out one at a time in increasing order of i, to the calling thread and to the
    // workers, so a task may wait for one of a lower index (a wavefront), never for a higher one.
    // At most threads threads take part (all when 0). If another caller's job holds the
    // workers, this one runs all its tasks on its own thread. Tasks must not throw.
    template <typename Task>
    void ForEach(int count, Task&& task, int threads = 0) {
        using T = std::remove_reference_t<Task>;
        Run(
            count, [](void* t, int i) { (*static_cast<T*>(t))(i); },
            const_cast<void*>(static_cast<const void*>(&task)), threads);
    }

private:
    struct Job;

    void Run(int count, void (*run)(void*, int), void* task, int threads);
    void Work(std::stop_token stop, int index);  // index: 0 for the first worker

    Sharing m_sharing;
    std::mutex m_busy;  // held by the caller whose job has the workers
    std::mutex m_mutex;
    std::condition_variable_any m_wake;   // a new job, or stop
    std::condition_variable m_left;       // a worker has left the job
    Job* m_pJob = nullptr;                // the job workers may join, under m_mutex
    std::uint64_t m_nGeneration = 0;      // counts jobs, under m_mutex
    std::vector<std::jthread> m_workers;  // last: they stop and join before the rest goes
};

}  // namespace parallel
