// Runs the strips of one encoding on a few threads. The work is cut into strips by the picture
// alone, never by the thread count, so the bytes come out the same however many threads run.
#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace image {

// Calls task(i) for every i in 0..count − 1, on at most threads threads (the caller's included).
// Tasks must not throw.
template <typename Task>
void RunStrips(int count, int threads, const Task& task) {
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) task(i);
    };
    std::vector<std::jthread> helpers;
    const int extra = std::min(threads, count) - 1;
    for (int t = 0; t < extra; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (...) {
            break;  // fewer threads, same strips: the caller does the rest
        }
    }
    work();
}

}  // namespace image
