// The choice between the two copies of the row steps, made once from the processor's features.
#include "halftone/WideVectors.h"

#include <atomic>

namespace halftone {
namespace {

bool HasAvx2() {
#if defined(__x86_64__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}

std::atomic<bool>& Wide() {
    static std::atomic<bool> wide{HasAvx2()};
    return wide;
}

}  // namespace

bool WideVectors() {
    return Wide().load(std::memory_order_relaxed);
}

void UseWideVectors(bool on) {
    Wide().store(on && HasAvx2(), std::memory_order_relaxed);
}

}  // namespace halftone
