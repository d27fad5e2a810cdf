// Runs the strips of one encoding on the program's thread pool. The work is cut into strips by the
// picture alone, never by the thread count, so the bytes come out the same on any pool or none.
#pragma once

#include "parallel/ThreadPool.h"

namespace image {

// Calls task(i) for every i in 0..count − 1: on pool's threads, or on the calling thread when
// pool is null. Tasks must not throw.
template <typename Task>
void RunStrips(int count, parallel::ThreadPool* pool, const Task& task) {
    if (pool) {
        pool->ForEach(count, task);
        return;
    }
    for (int i = 0; i < count; ++i) task(i);
}

}  // namespace image
