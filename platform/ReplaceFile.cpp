// Temporary file, full write, sync, rename: a failed write never leaves a partial output.
#include "platform/ReplaceFile.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/File.h"

namespace platform {
namespace {

// ---- Temporaries removed when a signal ends the process ----

// Every signal whose default action ends the process and that a program may be sent in earnest;
// SIGPIPE and SIGXFSZ are left to TakeWriteSignalsAsErrors, the faults' own to the crash.
constexpr int kCleanupSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGALRM,
                                   SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF};

// ".quenby-" and six characters: a short name of our own, so that a target name near the length
// limit still has room.
constexpr std::size_t kTemporaryNameSize = 16;

// The handler may only read these, so a name is copied in before its slot is armed.
struct TemporarySlot {
    std::atomic<bool> armed{false};
    bool claimed = false;  // under g_slotsMutex
    int folder = -1;
    char name[kTemporaryNameSize];
};
static_assert(std::atomic<bool>::is_always_lock_free);

TemporarySlot g_temporaries[kGuardedTemporaries];
struct sigaction g_previous[NSIG];
std::mutex g_slotsMutex;  // slot claims and handler installation; never taken in the handler
std::condition_variable g_slotFreed;
int g_slotsInUse = 0;

// A signal reaches one thread while others may be naming a temporary (with the signals held off
// in their own thread only): the handler says it is ending the process, waits until no
// temporary is half named, and from then on none is named.
std::atomic<bool> g_ending{false};
std::atomic<int> g_inTheMaking{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void RemoveTemporariesAndResignal(int signal) {
    const int savedErrno = errno;
    g_ending.store(true);
    // A name takes one call to make; the bound only guards against a stuck one.
    for (long spin = 0; g_inTheMaking.load() > 0 && spin < 100'000'000; ++spin) {
    }
    for (TemporarySlot& slot : g_temporaries)
        if (slot.armed.load(std::memory_order_acquire)) ::unlinkat(slot.folder, slot.name, 0);
    // The signal is blocked while this runs; it takes its former effect once this returns.
    ::sigaction(signal, &g_previous[signal], nullptr);
    ::raise(signal);
    errno = savedErrno;
}

// Claims a slot for a temporary about to be named, waiting while every slot is taken: a file
// named unguarded would outlive a signal.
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

// Arms a claimed slot with the temporary's name; the caller holds the cleanup signals off.
void ArmSlot(int index, int folder, const char* name) {
    g_temporaries[index].folder = folder;
    std::strcpy(g_temporaries[index].name, name);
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

// A fresh ".quenby-XXXXXX" in name. Only unique, not secret: the name is always made with
// O_EXCL or linkat, which never follow a link and fail on a name that exists.
void NextTemporaryName(char (&name)[kTemporaryNameSize]) {
    static std::atomic<std::uint64_t> counter{0};
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::uint64_t value = (counter.fetch_add(1) + 1) * 0x9E3779B97F4A7C15u ^
                          static_cast<std::uint64_t>(::getpid()) << 40 ^
                          static_cast<std::uint64_t>(now.tv_nsec) ^
                          static_cast<std::uint64_t>(now.tv_sec) << 30;
    constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::memcpy(name, ".quenby-", 8);
    for (int i = 8; i < 14; ++i) {
        name[i] = kDigits[value % 62];
        value /= 62;
    }
    name[14] = '\0';
}

// Gives a file a temporary name in folder by make(name) (0 or an errno), guarded from then on:
// the name is removed should one of the cleanup signals end the process. On success guard holds
// the claimed slot.
template <typename Make>
int NameGuarded(int folder, char (&name)[kTemporaryNameSize], int& guard, const Make& make) {
    sigset_t cleanupSignals, previousMask;
    sigemptyset(&cleanupSignals);
    for (const int signal : kCleanupSignals) sigaddset(&cleanupSignals, signal);
    const int slot = ClaimSlot();
    // Held off while the name exists but is not yet guarded.
    pthread_sigmask(SIG_BLOCK, &cleanupSignals, &previousMask);
    g_inTheMaking.fetch_add(1);
    int error = EINTR;  // the process is ending: name nothing it would leave behind
    for (int attempt = 0; attempt < 100 && !g_ending.load(); ++attempt) {
        NextTemporaryName(name);
        error = make(static_cast<const char*>(name));
        if (error == 0) ArmSlot(slot, folder, name);
        if (error != EEXIST) break;
    }
    g_inTheMaking.fetch_sub(1);
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    if (error != 0) {
        ReleaseSlot(slot);
        return error;
    }
    guard = slot;
    return 0;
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

// A descriptor closed when it goes.
class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : m_fd(fd) {}
    OwnedFd(OwnedFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~OwnedFd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd = -1;
};

// The folder part of path with its slash ("a/b/" for "a/b/c"), or "" for a bare name.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int OpenFolder(const std::string& path, OwnedFd& folder) {
    const int fd = ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    folder = OwnedFd(fd);
    return 0;
}

int SyncFolder(int folder) {
    // Some file systems cannot sync a folder at all; the rename is then as durable as it gets.
    if (::fsync(folder) != 0 && errno != EINVAL) return errno;
    return 0;
}

// What a destination names, as a target: a file in a folder to replace, one to write directly
// (by its path), or a refusal.
struct Target {
    enum Kind { kReplace, kDirect, kRefused } kind = kRefused;
    OwnedFd folder;      // kReplace: where the file goes
    std::string name;    // kReplace: its name in folder; kDirect: the path to open
    bool fresh = false;  // kReplace: nothing has the name yet
    mode_t mode = 0;     // kReplace: the replaced file's permission bits
    int error = 0;       // kRefused: why
};

Target Refused(int error) {
    Target target;
    target.error = error;
    return target;
}

// path names a regular file (fresh: nothing yet) to be replaced in its own folder.
Target Replacing(const std::string& path, bool fresh, mode_t mode) {
    Target target;
    const std::size_t slash = path.rfind('/');
    target.name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (target.name.empty()) return Refused(EISDIR);
    if (const int error = OpenFolder(FolderOf(path), target.folder); error != 0)
        return Refused(error);
    target.kind = Target::kReplace;
    target.fresh = fresh;
    target.mode = mode;
    return target;
}

// A temporary in the target's folder: unnamed where the file system allows it, else named and
// guarded against the cleanup signals from its creation on.
struct Temporary {
    OwnedFd folder;
    std::string target;  // the name the file takes in folder
    int fd = -1;
    bool named = false;  // has the temporary name in name
    char name[kTemporaryNameSize] = {};
    int guard = -1;
};

// Whether an unnamed file can be given a name: linkat needs /proc/self/fd without privileges.
bool CanNameUnnamedFiles() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

int CreateTemporary(Target& target, Temporary& temporary) {
    temporary.folder = std::move(target.folder);
    temporary.target = target.name;
    const int folder = temporary.folder.get();
    // A new file's mode is the kernel's to finish (umask, or a folder's default ACL).
    const mode_t mode = target.fresh ? 0666 : target.mode;
    if (CanNameUnnamedFiles()) {
        temporary.fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        // File systems without unnamed files refuse in one of these ways.
        if (temporary.fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
    }
    if (temporary.fd < 0) {
        const int error = NameGuarded(folder, temporary.name, temporary.guard, [&](const char* n) {
            temporary.fd =
                ::openat(folder, n, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, mode);
            return temporary.fd < 0 ? errno : 0;
        });
        if (error != 0) return error;
        temporary.named = true;
    }
    if (!target.fresh && ::fchmod(temporary.fd, target.mode) != 0) return errno;
    return 0;
}

// Links the open file fd, unnamed so far, as name in folder; returns 0 or an errno (EEXIST when
// something has the name).
int LinkUnnamed(int fd, int folder, const char* name) {
    // Privileged, or on kernels that let the file's own opener do it.
    if (::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT) return errno;
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, self, folder, name, AT_SYMLINK_FOLLOW) == 0) return 0;
    return errno;
}

// Gives a complete unnamed temporary the target's name where nothing has it yet (inPlace), or
// else a temporary name of its own for the rename over the file there.
int NameComplete(Temporary& temporary, int folder, bool& inPlace) {
    const int error = LinkUnnamed(temporary.fd, folder, temporary.target.c_str());
    if (error != EEXIST) {
        inPlace = error == 0;
        return error;
    }
    if (const int named =
            NameGuarded(folder, temporary.name, temporary.guard,
                        [&](const char* n) { return LinkUnnamed(temporary.fd, folder, n); });
        named != 0)
        return named;
    temporary.named = true;
    return 0;
}

// Syncs the temporary and gives it the target's name when error is 0, else removes it; returns
// the first error.
int FinishTemporary(Temporary& temporary, int error) {
    OwnedFd folderHeld = std::move(temporary.folder);
    const int folder = folderHeld.get();
    if (temporary.fd < 0) return error;
    const bool syncing = Syncing();
    if (error == 0 && syncing && ::fsync(temporary.fd) != 0) error = errno;
    bool inPlace = false;
    if (error == 0 && !temporary.named) error = NameComplete(temporary, folder, inPlace);
    if (::close(temporary.fd) != 0 && error == 0) error = errno;
    temporary.fd = -1;
    if (error == 0 && !inPlace &&
        ::renameat(folder, temporary.name, folder, temporary.target.c_str()) != 0)
        error = errno;
    if (error != 0 && temporary.named) ::unlinkat(folder, temporary.name, 0);
    // Nothing had the name before: a file whose last bytes may be lost goes again.
    if (error != 0 && inPlace) ::unlinkat(folder, temporary.target.c_str(), 0);
    if (temporary.guard >= 0) ReleaseSlot(temporary.guard);
    temporary.guard = -1;
    if (error == 0 && syncing) error = SyncFolder(folder);
    return error;
}

int Replace(Target& target, std::initializer_list<std::span<const std::uint8_t>> pieces) {
    Temporary temporary;
    int error = CreateTemporary(target, temporary);
    if (error == 0) error = WritePieces(temporary.fd, pieces);
    return FinishTemporary(temporary, error);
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

Target OfKind(const std::string& path, const struct stat& st) {
    if (S_ISREG(st.st_mode)) return Replacing(path, false, st.st_mode & 0777);
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
        Target target;
        target.kind = Target::kDirect;
        target.name = path;
        return target;
    }
    return Refused(S_ISDIR(st.st_mode) ? EISDIR : kUnsupportedOutput);
}

// A path as the user gave it: links followed.
Target ResolvePath(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return Refused(errno);
        return Replacing(path, true, 0);
    }
    if (!S_ISLNK(st.st_mode)) return OfKind(path, st);

    if (::stat(path.c_str(), &st) != 0) return Refused(errno == ENOENT ? kDanglingLink : errno);
    if (LeadsThroughDescriptor(path)) {
        if (S_ISDIR(st.st_mode)) return Refused(EISDIR);
        Target target;
        target.kind = Target::kDirect;
        target.name = path;
        return target;
    }
    if (!S_ISREG(st.st_mode)) return OfKind(path, st);
    // The file the link leads to is replaced in its own folder, so the rename stays on its
    // file system and the link keeps pointing at the result.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return Refused(errno);
    const std::string real = resolved;
    std::free(resolved);
    return Replacing(real, false, st.st_mode & 0777);
}

// A name in an output folder: looked at, never through.
Target ResolveInFolder(const OutputFolder& in, const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return Refused(EINVAL);
    Target target;
    const int fd = ::fcntl(in.Descriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return Refused(errno);
    target.folder = OwnedFd(fd);
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return Refused(errno);
        target.fresh = true;
    } else if (S_ISLNK(st.st_mode)) {
        return Refused(kLinkInFolder);
    } else if (S_ISDIR(st.st_mode)) {
        return Refused(EISDIR);
    } else if (!S_ISREG(st.st_mode)) {
        return Refused(kNotFileInFolder);
    }
    target.kind = Target::kReplace;
    target.name = name;
    target.mode = st.st_mode & 0777;
    return target;
}

Target Resolve(const Destination& destination) {
    return destination.folder ? ResolveInFolder(*destination.folder, destination.name)
                              : ResolvePath(destination.name);
}

}  // namespace

void SetDurability(Durability durability) {
    g_durability.store(durability, std::memory_order_relaxed);
}

OutputFolder::Opened OutputFolder::Open(const std::string& path) {
    OwnedFd folder;
    if (const int error = OpenFolder(path, folder); error != 0) return {nullptr, error};
    std::shared_ptr<const OutputFolder> opened(new OutputFolder(folder.get(), path));
    folder.release();
    return {std::move(opened), 0};
}

OutputFolder::~OutputFolder() {
    ::close(m_fd);
}

int TakeWriteSignalsAsErrors() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (const int signal : {SIGPIPE, SIGXFSZ})
        if (::sigaction(signal, &ignore, nullptr) != 0) return errno;
    return 0;
}

int WriteFileReplacing(const Destination& destination,
                       std::initializer_list<std::span<const std::uint8_t>> pieces) {
    Target target = Resolve(destination);
    switch (target.kind) {
        case Target::kReplace:
            return Replace(target, pieces);
        case Target::kDirect:
            return WriteDirectly(target.name, pieces);
        case Target::kRefused:
            break;
    }
    return target.error;
}

class ReplacingFile::Impl {
public:
    Temporary temporary;
};

ReplacingFile::ReplacingFile() : m_impl(std::make_unique<Impl>()) {}

ReplacingFile::~ReplacingFile() {
    (void)FinishTemporary(m_impl->temporary, ECANCELED);
}

ReplacingFile::Opened ReplacingFile::Open(const Destination& destination) {
    Target target = Resolve(destination);
    if (target.kind == Target::kRefused) return {nullptr, target.error, false};
    if (target.kind == Target::kDirect) return {nullptr, 0, true};
    std::unique_ptr<ReplacingFile> file(new ReplacingFile());
    if (const int error = CreateTemporary(target, file->m_impl->temporary); error != 0)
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
    return FinishTemporary(m_impl->temporary, 0);
}

}  // namespace platform
