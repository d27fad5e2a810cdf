// Methods whose rows are independent of one another share them out in bands of whole rows.
#pragma once

#include <algorithm>
#include <cstdint>

#include "halftone/Threads.h"
#include "parallel/ThreadPool.h"

namespace halftone {

// Calls rows(first, end) over bands of rows that together cover 0..height − 1 once each, on the
// pool in use; the call returns when all are done. A few bands per thread, so that a thread the
// machine holds back delays only a small one.
template <typename Rows>
void ForRowBands(std::int32_t height, Rows&& rows) {
    if (height <= 0) return;
    parallel::ThreadPool* pool = ThreadPoolInUse();
    if (pool == nullptr || pool->Threads() == 1 || height == 1) {
        rows(std::int32_t{0}, height);
        return;
    }
    const std::int32_t bands = std::min<std::int32_t>(height, 4 * pool->Threads());
    const std::int32_t size = (height + bands - 1) / bands;
    pool->ForEach((height + size - 1) / size, [&](int band) {
        const std::int32_t first = band * size;
        rows(first, std::min(height, first + size));
    });
}

}  // namespace halftone
