// Stands in front of a few C library calls of this test program: records them, fails one on
// request, or raises a signal from inside a write, so that a test can see what the file layer
// asked of the system and how it copes when the system says no. The calls may come from any
// thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace spy {

struct Call {
    std::string function;  // "fsync", "rename", "renameat" or "linkat"
    std::string what;      // the synced file's path, or "FROM -> TO" (as /proc/self/fd shows them)
};

// Spies while it lives; only one at a time.
class Recording {
public:
    Recording();
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    // The calls of fsync, and the renames and links that succeeded, so far, in order.
    std::vector<Call> Calls() const;
    // Call number index (from 0) of function ("fsync", "rename", "fstat", "pwrite") fails with
    // error.
    void Fail(const std::string& function, int index, int error);
    // The first call of function ("pread", "pwrite") whose bytes reach the file offset fails
    // with error.
    void FailAtOffset(const std::string& function, std::uint64_t offset, int error);
    // The first write or pwrite raises signal before it writes anything.
    void RaiseInFirstWrite(int signal);
};

// From now on, in any thread and without a Recording: opening an unnamed file (O_TMPFILE) fails
// with error, as on a file system without them; 0 lets it through again.
void RefuseUnnamedFiles(int error);

// From now on, in any thread: every write waits until writers writes have begun (or two
// seconds have passed), and the one that completes the count raises signal. Needs no Recording.
void RaiseWhenWritersMeet(int writers, int signal);

}  // namespace spy
