// The tone response of a method: what it makes of each flat gray level, as the mean of its
// output. It shows what the single tone figure hides: how far a method strays at each level.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "pipeline/MethodCodes.h"

namespace parallel {
class ThreadPool;
}

namespace quality {

// Every level is a flat gray picture of kTonePatch × kTonePatch pixels of its own, so no error
// or threshold phase crosses from one level into the next; 256 is a whole number of tiles of
// every threshold matrix but 3×3, and room enough for the diffusions to settle (on 64 × 64 their
// first rows still move Floyd–Steinberg's mean by up to 2 levels).
inline constexpr std::int32_t kTonePatch = 256;
inline constexpr int kToneLevels = 256;

// mean[v]: the mean luma (0.299 R + 0.587 G + 0.114 B) of the method's output on the patch of
// level v.
struct ToneResponse {
    std::array<double, kToneLevels> mean{};
};

// The tone response of a method code with its level count (where it takes one), the levels shared
// out on the pool's threads (the calling thread alone when null); the same whatever the thread
// count. Nothing when the code has no method or the method had no memory; std::bad_alloc when the
// patches cannot be had.
// patch is the side of each level's patch (tests take smaller ones).
[[nodiscard]] std::optional<ToneResponse> MeasureToneResponse(int code, std::int32_t levelCount,
                                                              parallel::ThreadPool* pool,
                                                              std::int32_t patch = kTonePatch);

}  // namespace quality
