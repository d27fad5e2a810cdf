// Temporary file, full write, sync, rename: a failed write never leaves a partial output.
#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/File.h"

namespace platform {
namespace {

// ---- Temporaries removed when a signal ends the process ----

constexpr int kCleanupSignals[] = {SIGHUP, SIGINT, SIGTERM};

// The handler may only read these, so a path is copied in before its slot is armed.
struct TemporarySlot {
    std::atomic<bool> armed{false};
    bool claimed = false;  // under g_slotsMutex
    char path[PATH_MAX];
};
static_assert(std::atomic<bool>::is_always_lock_free);

TemporarySlot g_temporaries[kGuardedTemporaries];
struct sigaction g_previous[NSIG];
std::mutex g_slotsMutex;  // slot claims and handler installation; never taken in the handler
std::condition_variable g_slotFreed;
int g_slotsInUse = 0;

// A signal reaches one thread while others may be making a temporary (with the signals held off
// in their own thread only): the handler says it is ending the process, waits until no
// temporary is half made, and from then on none is begun.
std::atomic<bool> g_ending{false};
std::atomic<int> g_inTheMaking{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void RemoveTemporariesAndResignal(int signal) {
    const int savedErrno = errno;
    g_ending.store(true);
    // A temporary takes one open call to make; the bound only guards against a stuck one.
    for (long spin = 0; g_inTheMaking.load() > 0 && spin < 100'000'000; ++spin) {
    }
    for (TemporarySlot& slot : g_temporaries)
        if (slot.armed.load(std::memory_order_acquire)) ::unlink(slot.path);
    // The signal is blocked while this runs; it takes its former effect once this returns.
    ::sigaction(signal, &g_previous[signal], nullptr);
    ::raise(signal);
    errno = savedErrno;
}

// Claims a slot for a temporary about to be made, waiting while every slot is taken: a file
// written unguarded would outlive a signal.
int ClaimSlot() {
    std::unique_lock lock(g_slotsMutex);
    for (;;) {
        for (int i = 0; i < kGuardedTemporaries; ++i) {
            if (g_temporaries[i].claimed) continue;
            g_temporaries[i].claimed = true;
            if (g_slotsInUse++ == 0) {
                struct sigaction cleanup {};
                cleanup.sa_handler = RemoveTemporariesAndResignal;
                sigemptyset(&cleanup.sa_mask);
                for (const int signal : kCleanupSignals) sigaddset(&cleanup.sa_mask, signal);
                for (const int signal : kCleanupSignals) {
                    ::sigaction(signal, nullptr, &g_previous[signal]);
                    // An ignored signal (nohup) stays ignored: it would not end the process.
                    if (g_previous[signal].sa_handler != SIG_IGN)
                        ::sigaction(signal, &cleanup, nullptr);
                }
            }
            return i;
        }
        g_slotFreed.wait(lock);
    }
}

// Arms a claimed slot with the temporary's path; the caller holds the cleanup signals off.
void ArmSlot(int index, const char* path) {
    // The kernel refuses longer paths, so a temporary that exists always fits.
    if (std::strlen(path) >= PATH_MAX) return;
    std::strcpy(g_temporaries[index].path, path);
    g_temporaries[index].armed.store(true, std::memory_order_release);
}

void ReleaseSlot(int index) {
    g_temporaries[index].armed.store(false, std::memory_order_release);
    {
        std::lock_guard lock(g_slotsMutex);
        g_temporaries[index].claimed = false;
        if (--g_slotsInUse == 0)
            for (const int signal : kCleanupSignals) {
                struct sigaction current {};
                ::sigaction(signal, nullptr, &current);
                if (current.sa_handler == RemoveTemporariesAndResignal)
                    ::sigaction(signal, &g_previous[signal], nullptr);
            }
    }
    g_slotFreed.notify_one();
}

// ---- Writing ----

std::atomic<Durability> g_durability{Durability::kSynced};

bool Syncing() {
    return g_durability.load(std::memory_order_relaxed) == Durability::kSynced;
}

// Asks the system to start writing bytes already handed over, so that the sync at the end waits
// for less. Only advice: whatever fails here, the sync reports.
void StartWriteback(int fd, std::uint64_t offset, std::size_t count) {
    if (!Syncing()) return;
    (void)::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(count),
                            SYNC_FILE_RANGE_WRITE);
}

// Slices of this size go to the disk while the next is copied.
constexpr std::size_t kWritebackSlice = 8u << 20;

int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0, started = 0;
    while (done < bytes.size()) {
        const std::size_t slice = std::min(bytes.size() - done, kWritebackSlice);
        const ssize_t n = ::write(fd, bytes.data() + done, slice);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
        if (done - started >= kWritebackSlice) {
            StartWriteback(fd, started, done - started);
            started = done;
        }
    }
    return 0;
}

int WritePieces(int fd, std::initializer_list<std::span<const std::uint8_t>> pieces) {
    for (const auto& piece : pieces)
        if (const int error = WriteAll(fd, piece); error != 0) return error;
    return 0;
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The folder part of path with its slash ("a/b/" for "a/b/c"), or "" for a bare name.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int SyncFolder(const std::string& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int error = ::fsync(fd) != 0 ? errno : 0;
    // Some file systems cannot sync a folder at all; the rename is then as durable as it gets.
    if (error == EINVAL) error = 0;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

// A temporary file in path's folder, guarded against the cleanup signals from its creation on.
struct Temporary {
    std::vector<char> name;
    int fd = -1;
    int guard = -1;
};

int CreateTemporary(const std::string& path, mode_t mode, Temporary& temporary) {
    // A short name of our own, so that a target name near the length limit still has room.
    const std::string pattern = FolderOf(path) + ".quenby-XXXXXX";
    temporary.name.assign(pattern.begin(), pattern.end());
    temporary.name.push_back('\0');
    // Held off while the file exists but is not yet guarded.
    sigset_t cleanupSignals, previousMask;
    sigemptyset(&cleanupSignals);
    for (const int signal : kCleanupSignals) sigaddset(&cleanupSignals, signal);
    const int slot = ClaimSlot();
    pthread_sigmask(SIG_BLOCK, &cleanupSignals, &previousMask);
    g_inTheMaking.fetch_add(1);
    int createError = EINTR;  // the process is ending: make nothing it would leave behind
    if (!g_ending.load()) {
        temporary.fd = ::mkostemp(temporary.name.data(), O_CLOEXEC);
        createError = errno;
        if (temporary.fd >= 0) ArmSlot(slot, temporary.name.data());
    }
    g_inTheMaking.fetch_sub(1);
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    if (temporary.fd < 0) {
        ReleaseSlot(slot);
        return createError;
    }
    temporary.guard = slot;
    if (::fchmod(temporary.fd, mode) != 0) return errno;
    return 0;
}

// Syncs the temporary and renames it over path when error is 0, else removes it; returns the
// first error.
int FinishTemporary(const std::string& path, Temporary& temporary, int error) {
    if (temporary.fd < 0) return error;
    const bool syncing = Syncing();
    if (error == 0 && syncing && ::fsync(temporary.fd) != 0) error = errno;
    if (::close(temporary.fd) != 0 && error == 0) error = errno;
    temporary.fd = -1;
    if (error == 0 && ::rename(temporary.name.data(), path.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(temporary.name.data());
    ReleaseSlot(temporary.guard);
    temporary.guard = -1;
    if (error == 0 && syncing) error = SyncFolder(FolderOf(path));
    return error;
}

int Replace(const std::string& path, mode_t mode,
            std::initializer_list<std::span<const std::uint8_t>> pieces) {
    Temporary temporary;
    int error = CreateTemporary(path, mode, temporary);
    if (error == 0) error = WritePieces(temporary.fd, pieces);
    return FinishTemporary(path, temporary, error);
}

int WriteDirectly(const std::string& path,
                  std::initializer_list<std::span<const std::uint8_t>> pieces) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno;
    int error = WritePieces(fd, pieces);
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

// ---- What the target is ----

// Whether the links path leads through pass one of /proc, as /dev/stdout → /proc/self/fd/1
// does: such a link names an open descriptor, whatever file that happens to be.
bool LeadsThroughDescriptor(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {  // the kernel's own limit on links in a row
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
        const std::string folder = FolderOf(path);
        struct statfs fs {};
        if (::statfs(folder.empty() ? "." : folder.c_str(), &fs) == 0 &&
            fs.f_type == 0x9fa0 /* PROC_SUPER_MAGIC */)
            return true;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n <= 0 || n == static_cast<ssize_t>(sizeof target)) return false;
        const std::string next(target, static_cast<std::size_t>(n));
        path = next.front() == '/' ? next : folder + next;
    }
    return false;
}

// What a path names as a target: a file to replace (by its own path and permission bits), one to
// write directly, or a refusal.
struct Target {
    enum Kind { kReplace, kDirect, kRefused } kind = kRefused;
    std::string path;
    mode_t mode = 0;
    int error = 0;
};

Target OfKind(const std::string& path, const struct stat& st) {
    if (S_ISREG(st.st_mode)) return {Target::kReplace, path, st.st_mode & 0777};
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) return {Target::kDirect, path};
    return {Target::kRefused, path, 0, S_ISDIR(st.st_mode) ? EISDIR : kUnsupportedOutput};
}

Target ResolveTarget(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return {Target::kRefused, path, 0, errno};
        return {Target::kReplace, path, 0666 & ~CurrentUmask()};
    }
    if (!S_ISLNK(st.st_mode)) return OfKind(path, st);

    if (::stat(path.c_str(), &st) != 0)
        return {Target::kRefused, path, 0, errno == ENOENT ? kDanglingLink : errno};
    if (LeadsThroughDescriptor(path)) {
        if (S_ISDIR(st.st_mode)) return {Target::kRefused, path, 0, EISDIR};
        return {Target::kDirect, path};
    }
    if (!S_ISREG(st.st_mode)) return OfKind(path, st);
    // The file the link leads to is replaced in its own folder, so the rename stays on its
    // file system and the link keeps pointing at the result.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return {Target::kRefused, path, 0, errno};
    Target target{Target::kReplace, resolved, st.st_mode & 0777};
    std::free(resolved);
    return target;
}

}  // namespace

void SetDurability(Durability durability) {
    g_durability.store(durability, std::memory_order_relaxed);
}

int WriteFileReplacing(const std::string& path,
                       std::initializer_list<std::span<const std::uint8_t>> pieces) {
    const Target target = ResolveTarget(path);
    switch (target.kind) {
        case Target::kReplace:
            return Replace(target.path, target.mode, pieces);
        case Target::kDirect:
            return WriteDirectly(target.path, pieces);
        case Target::kRefused:
            break;
    }
    return target.error;
}

class ReplacingFile::Impl {
public:
    std::string path;
    Temporary temporary;
};

ReplacingFile::ReplacingFile() : m_impl(std::make_unique<Impl>()) {}

ReplacingFile::~ReplacingFile() {
    (void)FinishTemporary(m_impl->path, m_impl->temporary, ECANCELED);
}

ReplacingFile::Opened ReplacingFile::Open(const std::string& path) {
    const Target target = ResolveTarget(path);
    if (target.kind == Target::kRefused) return {nullptr, target.error, false};
    if (target.kind == Target::kDirect) return {nullptr, 0, true};
    std::unique_ptr<ReplacingFile> file(new ReplacingFile());
    file->m_impl->path = target.path;
    if (const int error = CreateTemporary(target.path, target.mode, file->m_impl->temporary);
        error != 0)
        return {nullptr, error, false};
    return {std::move(file), 0, false};
}

int ReplacingFile::Reserve(std::uint64_t size) {
    const int fd = m_impl->temporary.fd;
    if (fd < 0) return EBADF;
    if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return EFBIG;
    const int error = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
    return error == EOPNOTSUPP || error == EINVAL ? 0 : error;
}

int ReplacingFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    const int fd = m_impl->temporary.fd;
    if (fd < 0) return EBADF;
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (offset + done > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
            return EFBIG;
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    StartWriteback(fd, offset, bytes.size());
    return 0;
}

int ReplacingFile::Commit() {
    return FinishTemporary(m_impl->path, m_impl->temporary, 0);
}

}  // namespace platform
