// The stand-ins: this program's own definitions win over the C library's, and pass the call on
// to the next definition unless a test asked otherwise.
#include "tests/platform/SystemCallSpy.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace spy {
namespace {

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
std::atomic<int> g_writersMet{0};

void MeetOtherWriters() {
    const int writers = g_meetWriters.load();
    if (writers == 0) return;
    const int arrived = ++g_writersMet;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (g_writersMet.load() < writers && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (arrived == writers || std::chrono::steady_clock::now() >= deadline) {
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
    if (!s.active) return 0;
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
    const auto [at, error] = found->second;
    if (at < offset || at >= offset + count) return 0;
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
    return n < 0 ? std::string("?") : std::string(target, static_cast<std::size_t>(n));
}

}  // namespace

Recording::Recording() {
    const std::lock_guard lock(g_stateMutex);
    Spied() = State{};
    Spied().active = true;
}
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
void Recording::FailAtOffset(const std::string& function, std::uint64_t offset, int error) {
    const std::lock_guard lock(g_stateMutex);
    Spied().offsetFailures[function] = {offset, error};
}
void Recording::RaiseInFirstWrite(int signal) {
    const std::lock_guard lock(g_stateMutex);
    Spied().raiseInWrite = signal;
}
void RaiseWhenWritersMeet(int writers, int signal) {
    g_meetSignal = signal;
    g_writersMet = 0;
    g_meetWriters = writers;
}

}  // namespace spy

extern "C" {

int fsync(int fd) {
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
