// The installed pool: one pointer, read at the start of every method call.
#include "halftone/Threads.h"

#include <atomic>

namespace halftone {
namespace {

std::atomic<parallel::ThreadPool*> installed{nullptr};

}  // namespace

void UseThreadPool(parallel::ThreadPool* pool) {
    installed.store(pool, std::memory_order_release);
}

parallel::ThreadPool* ThreadPoolInUse() {
    return installed.load(std::memory_order_acquire);
}

}  // namespace halftone
