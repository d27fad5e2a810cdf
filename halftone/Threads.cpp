// The pools in use: one pointer for all and one per thread, read at the start of every method
// call.
#include "halftone/Threads.h"

#include <atomic>

namespace halftone {
namespace {

std::atomic<parallel::ThreadPool*> forAll{nullptr};
thread_local parallel::ThreadPool* ownPool = nullptr;

}  // namespace

ThreadPoolScope::ThreadPoolScope(parallel::ThreadPool* pool)
    : m_previous(forAll.exchange(pool, std::memory_order_acq_rel)) {}

ThreadPoolScope::~ThreadPoolScope() {
    forAll.store(m_previous, std::memory_order_release);
}

ThisThreadPoolScope::ThisThreadPoolScope(parallel::ThreadPool* pool) : m_previous(ownPool) {
    ownPool = pool;
}

ThisThreadPoolScope::~ThisThreadPoolScope() {
    ownPool = m_previous;
}

parallel::ThreadPool* ThreadPoolInUse() {
    if (ownPool != nullptr) return ownPool;
    return forAll.load(std::memory_order_acquire);
}

}  // namespace halftone
