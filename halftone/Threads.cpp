// The installed pools: one pointer for all and one per thread, read at the start of every
// method call.
#include "halftone/Threads.h"

#include <atomic>

namespace halftone {
namespace {

std::atomic<parallel::ThreadPool*> installed{nullptr};
thread_local parallel::ThreadPool* ownPool = nullptr;

}  // namespace

void UseThreadPool(parallel::ThreadPool* pool) {
    installed.store(pool, std::memory_order_release);
}

void UseThreadPoolOnThisThread(parallel::ThreadPool* pool) {
    ownPool = pool;
}

parallel::ThreadPool* ThreadPoolInUse() {
    if (ownPool != nullptr) return ownPool;
    return installed.load(std::memory_order_acquire);
}

}  // namespace halftone
