// The stand-ins: this program's own definitions win over the C library's, and pass the call on
// to the next definition unless a test asked otherwise.
#include "tests/platform/SystemCallSpy.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace spy {
namespace {

// Puts its own fsync, rename, openat, write and similar calls in front of the C library's; each
// consults shared settings, may set errno and return -1 or raise a signal, and otherwise forwards
// through Next. Planned failures, call counts and recorded calls sit in one State behind
// g_stateMutex, and planned failures and recording take effect only while a Recording lives. A
// Recording starts from an empty State, so plans are made after it is constructed and before the
// calls they concern. The refusal of unnamed files and the meeting of writers use separate
// atomics, which need no Recording and stay set until changed.
struct State {
    bool active = false;
    std::vector<Call> calls;
    std::map<std::string, int> counts;
    std::map<std::string, std::map<int, int>> failures;  // function → call index → error
    std::map<std::string, std::pair<std::uint64_t, int>> offsetFailures;  // → offset, error
    int raiseInWrite = 0;
};

// Guards the state against calls from several threads at once.
std::mutex g_stateMutex;

State& Spied() {
    static State state;
    return state;
}

// The meeting of writers: plain atomics, since the writers run on threads of their own.
std::atomic<int> g_meetWriters{0};
std::atomic<int> g_meetSignal{0};
// Counts the writes begun since RaiseWhenWritersMeet. It is not reset after a meeting, so later
// writes find the count already reached and pass without waiting.
std::atomic<int> g_writersMet{0};
std::atomic<int> g_unnamedRefusal{0};

// Holds a write back until enough others have begun. With writers at 2, the first thread arrives
// as 1 and polls; the second arrives as 2, skips the loop and raises the signal, which lets the
// first go on.
void MeetOtherWriters() {
    const int writers = g_meetWriters.load();
    if (writers == 0) return;
    const int arrived = ++g_writersMet;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (g_writersMet.load() < writers && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The deadline branch keeps a test from hanging when too few writers come: a thread that timed
    // out raises the signal instead.
    if (arrived == writers || std::chrono::steady_clock::now() >= deadline) {
        // Taking the signal with exchange lets just one thread raise it, even if several time out
        // together.
        if (const int signal = g_meetSignal.exchange(0)) std::raise(signal);
    }
}

template <typename Function>
Function* Next(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

// The error this call is told to fail with, or 0; counts the call.
int Planned(const std::string& function) {
    const std::lock_guard lock(g_stateMutex);
    State& s = Spied();
    // Calls made without a Recording are not counted, so index 0 is the first call after its
    // construction.
    if (!s.active) return 0;
    // Failed calls advance the count too. After Fail("rename", 1, EIO), the first rename gets
    // index 0 and passes, the second gets 1 and fails, and the third passes again.
    const int index = s.counts[function]++;
    const auto& planned = s.failures[function];
    const auto found = planned.find(index);
    return found == planned.end() ? 0 : found->second;
}

// The error a call of function on count bytes at offset is told to fail with, or 0.
int PlannedAt(const std::string& function, std::uint64_t offset, std::size_t count) {
    const std::lock_guard lock(g_stateMutex);
    State& s = Spied();
    if (!s.active) return 0;
    const auto found = s.offsetFailures.find(function);
    if (found == s.offsetFailures.end()) return 0;
    // A copy, so error is still valid after the entry is erased below.
    const auto [at, error] = found->second;
    // The range is half open: 512 bytes at 4096 cover 4096 to 4607, so a failure planned at 4607
    // strikes and one at 4608 does not. A call of zero bytes never matches.
    if (at < offset || at >= offset + count) return 0;
    // Each plan strikes once, so a retry of the same range goes through.
    s.offsetFailures.erase(found);
    return error;
}

// The signal the next write is told to raise, or 0; taken, so only one write raises it.
int TakeRaiseInWrite() {
    const std::lock_guard lock(g_stateMutex);
    return std::exchange(Spied().raiseInWrite, 0);
}

void Record(Call call) {
    const std::lock_guard lock(g_stateMutex);
    if (Spied().active) Spied().calls.push_back(std::move(call));
}

std::string PathOf(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof target);
    // readlink adds no terminating zero, so the length must come from n.
    return n < 0 ? std::string("?") : std::string(target, static_cast<std::size_t>(n));
}

// Where a name relative to dir leads, as the calls that take one see it.
std::string PathAt(int dir, const char* name) {
    const std::string given = name;
    if (given.empty()) return PathOf(dir);  // AT_EMPTY_PATH: the descriptor itself
    // Such a name is itself a link to an open file, so it is followed to show the file's path and
    // not the descriptor's number.
    if (given.rfind("/proc/self/fd/", 0) == 0) {
        char target[4096];
        const ssize_t n = readlink(name, target, sizeof target);
        return n < 0 ? given : std::string(target, static_cast<std::size_t>(n));
    }
    if (given.front() == '/') return given;
    // AT_FDCWD is a marker and no open descriptor, so PathOf could not resolve it.
    if (dir == AT_FDCWD) {
        char cwd[4096];
        return std::string(getcwd(cwd, sizeof cwd) ? cwd : "?") + "/" + given;
    }
    return PathOf(dir) + "/" + given;
}

int OpenAt(const char* function, int dir, const char* path, int flags, mode_t mode) {
    // O_TMPFILE contains the O_DIRECTORY bit, so the whole mask is compared; testing for any
    // common bit would also refuse plain directory opens.
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        if (const int error = g_unnamedRefusal.load()) {
            errno = error;
            return -1;
        }
    }
    return Next<int(int, const char*, int, ...)>(function)(dir, path, flags, mode);
}

}  // namespace

Recording::Recording() {
    const std::lock_guard lock(g_stateMutex);
    Spied() = State{};
    Spied().active = true;
}
// Plans that never struck are dropped here, so they cannot leak into the next test.
Recording::~Recording() {
    const std::lock_guard lock(g_stateMutex);
    Spied() = State{};
}
std::vector<Call> Recording::Calls() const {
    const std::lock_guard lock(g_stateMutex);
    return Spied().calls;
}
void Recording::Fail(const std::string& function, int index, int error) {
    const std::lock_guard lock(g_stateMutex);
    Spied().failures[function][index] = error;
}
// Holds one pending failure per function: a second request for the same function replaces the
// first.
void Recording::FailAtOffset(const std::string& function, std::uint64_t offset, int error) {
    const std::lock_guard lock(g_stateMutex);
    Spied().offsetFailures[function] = {offset, error};
}
void Recording::RaiseInFirstWrite(int signal) {
    const std::lock_guard lock(g_stateMutex);
    Spied().raiseInWrite = signal;
}
void RefuseUnnamedFiles(int error) {
    g_unnamedRefusal = error;
}
void RaiseWhenWritersMeet(int writers, int signal) {
    g_meetSignal = signal;
    g_writersMet = 0;
    // Stored last, because a nonzero value opens the meeting: a writer that sees it also sees the
    // new signal and the cleared count.
    g_meetWriters = writers;
}

}  // namespace spy

extern "C" {

int fsync(int fd) {
    // Recorded ahead of the planned failure, so a sync that is made to fail still shows up in
    // Calls.
    spy::Record({"fsync", spy::PathOf(fd)});
    if (const int error = spy::Planned("fsync")) {
        errno = error;
        return -1;
    }
    return spy::Next<int(int)>("fsync")(fd);
}

int rename(const char* from, const char* to) noexcept {
    spy::Record({"rename", std::string(from) + " -> " + to});
    if (const int error = spy::Planned("rename")) {
        errno = error;
        return -1;
    }
    return spy::Next<int(const char*, const char*)>("rename")(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept {
    if (const int error = spy::Planned("renameat")) {
        errno = error;
        return -1;
    }
    // Built before the real call, so that the lookups inside PathAt cannot overwrite the errno it
    // leaves on failure.
    const std::string what = spy::PathAt(fromDir, from) + " -> " + spy::PathAt(toDir, to);
    const int result =
        spy::Next<int(int, const char*, int, const char*)>("renameat")(fromDir, from, toDir, to);
    if (result == 0) spy::Record({"renameat", what});
    return result;
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) noexcept {
    if (const int error = spy::Planned("linkat")) {
        errno = error;
        return -1;
    }
    const std::string what = spy::PathAt(fromDir, from) + " -> " + spy::PathAt(toDir, to);
    const int result = spy::Next<int(int, const char*, int, const char*, int)>("linkat")(
        fromDir, from, toDir, to, flags);
    if (result == 0) spy::Record({"linkat", what});
    return result;
}

int openat(int dir, const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    // The mode may be read only if the caller passed one, which these flags require. __O_TMPFILE
    // is tested without the O_DIRECTORY bit, since directory opens pass no mode.
    const mode_t mode = (flags & (O_CREAT | __O_TMPFILE)) ? va_arg(rest, mode_t) : 0;
    va_end(rest);
    return spy::OpenAt("openat", dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    const mode_t mode = (flags & (O_CREAT | __O_TMPFILE)) ? va_arg(rest, mode_t) : 0;
    va_end(rest);
    return spy::OpenAt("openat64", dir, path, flags, mode);
}

int fstat(int fd, struct stat* st) noexcept {
    if (const int error = spy::Planned("fstat")) {
        errno = error;
        return -1;
    }
    return spy::Next<int(int, struct stat*)>("fstat")(fd, st);
}

ssize_t write(int fd, const void* bytes, size_t count) {
    spy::MeetOtherWriters();
    if (const int signal = spy::TakeRaiseInWrite()) std::raise(signal);
    return spy::Next<ssize_t(int, const void*, size_t)>("write")(fd, bytes, count);
}

ssize_t pwrite(int fd, const void* bytes, size_t count, off_t offset) {
    if (const int signal = spy::TakeRaiseInWrite()) std::raise(signal);
    // Asked first, so each pwrite is counted. A call failed by its index leaves a failure planned
    // by offset pending.
    int error = spy::Planned("pwrite");
    if (error == 0) error = spy::PlannedAt("pwrite", static_cast<std::uint64_t>(offset), count);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return spy::Next<ssize_t(int, const void*, size_t, off_t)>("pwrite")(fd, bytes, count, offset);
}

ssize_t pread(int fd, void* bytes, size_t count, off_t offset) {
    if (const int error = spy::PlannedAt("pread", static_cast<std::uint64_t>(offset), count)) {
        errno = error;
        return -1;
    }
    return spy::Next<ssize_t(int, void*, size_t, off_t)>("pread")(fd, bytes, count, offset);
}

}  // extern "C"
