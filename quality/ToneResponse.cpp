// Each level's patch is its own picture, so the levels can run on any threads in any order.
#include "quality/ToneResponse.h"

#include <atomic>
#include <cstddef>
#include <new>
#include <vector>

#include "parallel/ThreadPool.h"

namespace quality {

std::optional<ToneResponse> MeasureToneResponse(int code, std::int32_t levelCount,
                                                parallel::ThreadPool* pool, std::int32_t patch) {
    const pipeline::MethodInfo* method = pipeline::FindMethod(code);
    if (method == nullptr) return std::nullopt;
    const std::size_t pixelCount = static_cast<std::size_t>(patch) * patch;
    ToneResponse response;
    std::atomic<bool> failed{false}, noMemory{false};
    const auto level = [&](int v) {
        std::vector<std::uint8_t> pixels;
        try {  // the pool's tasks must not throw
            pixels.assign(pixelCount * 3, static_cast<std::uint8_t>(v));
        } catch (const std::bad_alloc&) {
            noMemory = true;
            return;
        }
        if (pipeline::ApplyMethod(*method, levelCount, pixels.data(), patch, patch) !=
            pipeline::Applied::kRan) {
            failed = true;
            return;
        }
        // Integer sums, so the mean does not depend on the order of the pixels.
        std::uint64_t sums[3] = {0, 0, 0};
        for (std::size_t i = 0; i < pixels.size(); i += 3)
            for (int c = 0; c < 3; ++c) sums[c] += pixels[i + c];
        response.mean[static_cast<std::size_t>(v)] =
            (0.114 * static_cast<double>(sums[0]) + 0.587 * static_cast<double>(sums[1]) +
             0.299 * static_cast<double>(sums[2])) /
            static_cast<double>(pixelCount);
    };
    if (pool != nullptr)
        pool->ForEach(kToneLevels, level);
    else
        for (int v = 0; v < kToneLevels; ++v) level(v);
    if (noMemory) throw std::bad_alloc();
    if (failed) return std::nullopt;
    return response;
}

}  // namespace quality
