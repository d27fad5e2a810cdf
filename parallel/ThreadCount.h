// How many threads the program's pool gets: the processors this process may run on, unless
// QUENBY_THREADS says otherwise.
#pragma once

#include <string>

namespace parallel {

inline constexpr int kMaxThreads = 256;

// The processors this process may run on (its affinity set, so a run pinned to two cores counts
// two), held within 1..kMaxThreads.
int MachineThreads();

struct ThreadSetting {
    int threads = 0;     // 1..kMaxThreads, or 0 with error set
    bool given = false;  // by QUENBY_THREADS
    std::string error;   // names the variable, its value and what it may hold
};

// QUENBY_THREADS when it is set and not empty: a whole number from 1 to kMaxThreads, anything
// else an error; otherwise MachineThreads().
ThreadSetting ThreadsFromEnvironment();

}  // namespace parallel
