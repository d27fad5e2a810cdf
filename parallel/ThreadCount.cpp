// The pool size from the affinity set and the QUENBY_THREADS variable.
#include "parallel/ThreadCount.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace parallel {

// Settles the thread count: a valid environment value wins over the machine's count, which is
// clamped, while an out-of-range value is rejected with 0 threads.
int MachineThreads() {
    int count = 0;
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) count = CPU_COUNT(&set);
#endif
    // Reached off Linux or when the affinity query fails; the standard lets this return 0 for
    // unknown, which the clamp below turns into 1.
    if (count <= 0) count = static_cast<int>(std::thread::hardware_concurrency());
    return count < 1 ? 1 : count > kMaxThreads ? kMaxThreads : count;
}

ThreadSetting ThreadsFromEnvironment() {
    const char* value = std::getenv("QUENBY_THREADS");
    if (value == nullptr || *value == '\0') return {MachineThreads(), false, {}};
    const char* end = value + std::strlen(value);
    int threads = 0;
    const auto [stop, error] = std::from_chars(value, end, threads);
    // "8x" parses as 8 but leaves stop short of end; a number too big for int sets error instead.
    if (error != std::errc{} || stop != end || threads < 1 || threads > kMaxThreads)
        return {0, true,
                "QUENBY_THREADS is \"" + std::string(value) +
                    "\"; it takes a whole number from 1 to " + std::to_string(kMaxThreads)};
    return {threads, true, {}};
}

}  // namespace parallel
