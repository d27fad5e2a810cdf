// Writing a whole file so that readers see either the old file or the complete new one.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>

namespace platform {

// A folder that outputs are written into by name, held open: its files are found in the folder
// that was opened, whatever its path names later, and no link in it is followed.
class OutputFolder {
public:
    struct Opened {
        std::shared_ptr<const OutputFolder> folder;  // null when error is set
        int error = 0;
    };
    // Opens an existing folder; links on the way to it are the caller's own and are followed.
    static Opened Open(const std::string& path);

    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    int Descriptor() const { return m_fd; }
    // The path it was opened by, for messages.
    const std::string& Path() const { return m_path; }

private:
    OutputFolder(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    int m_fd;
    std::string m_path;
};

// Where an output goes: a path as given (links followed as WriteFileReplacing says), or a name
// inside an output folder.
struct Destination {
    Destination(std::string givenPath) : name(std::move(givenPath)) {}  // NOLINT: a path is one
    Destination(const char* givenPath) : name(givenPath) {}             // NOLINT
    Destination(std::shared_ptr<const OutputFolder> in, std::string leaf)
        : folder(std::move(in)), name(std::move(leaf)) {}

    std::shared_ptr<const OutputFolder> folder;  // null: name is a path
    std::string name;
};

// Writes the pieces, one after the other, to path. What path names decides how:
// - nothing, or a regular file: the pieces go to a temporary file in the same folder, which is
//   synced, renamed over path, and the folder synced (see Durability). A replaced file keeps its
//   permission bits. On any failure, or SIGINT, SIGTERM or SIGHUP meanwhile, the temporary file is
//   removed and path is left as it was.
// - a symbolic link to a regular file: that file is replaced the same way; the link stays.
// - a character device, a FIFO, or a link through a process's descriptors (/dev/stdout,
//   /dev/fd/N): written directly, since there is nothing to replace.
// - anything else is refused: a directory (EISDIR), a link to nothing (kDanglingLink), a socket
//   or block device (kUnsupportedOutput).
// A name inside an output folder is one name, never a path, and is written only as a regular file:
// nothing there is replaced the same way; a symbolic link is refused (kLinkInFolder), never
// followed nor replaced, and anything else that is not a regular file too (kNotFileInFolder).
// A new file takes the mode 0666 less the umask; the process's umask is never changed.
// Where the file system allows it (Linux's O_TMPFILE), the temporary has no name until it is
// complete, so that not even SIGKILL or a crash leaves it behind; elsewhere it is named in the
// folder, and also removed on SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM and SIGPROF.
// Returns 0 on success, or the errno-style code of this layer (see DescribeError).
// How many temporaries may be in the making at once; a further writer waits for one to finish.
inline constexpr int kGuardedTemporaries = 64;

// Whether a replacement is synced to the disk before it takes the old file's name. Unsynced, it
// still appears whole or not at all to other programs, but a crash or power cut soon after may
// leave it empty or lose it: for scratch outputs, whose sync can cost more than their render.
enum class Durability { kSynced, kUnsynced };
// For every replacement the process makes from now on; kSynced until set.
void SetDurability(Durability durability);

int WriteFileReplacing(const Destination& destination,
                       std::initializer_list<std::span<const std::uint8_t>> pieces);

// Makes a write to a closed pipe or past the file size limit (`ulimit -f`) fail with EPIPE or EFBIG
// instead of ending the process by SIGPIPE or SIGXFSZ, so that the failure is told and its
// temporary removed. For a program's main, before it starts a thread; returns 0 or an errno.
int TakeWriteSignalsAsErrors();

// The same replacement for a file written in pieces at any offsets, for files too large to hold:
// a temporary in the destination's folder (guarded against the signals as above) that Commit syncs
// and renames over path. Until then path is left as it was; a ReplacingFile destroyed without a
// successful Commit removes its temporary.
class ReplacingFile {
public:
    struct Opened {
        std::unique_ptr<ReplacingFile> file;  // null when error is set or direct is true
        int error = 0;        // the layer's code for a target it refuses or a failed create
        bool direct = false;  // path is written directly (a device, a FIFO, /dev/stdout), which
                              // takes no writes at offsets; nothing was opened
    };
    static Opened Open(const Destination& destination);

    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Sets aside size bytes of disk for the file, so that a full disk shows before anything is
    // written and the pieces land in place; returns 0 (also where the file system cannot set
    // space aside) or an error code.
    int Reserve(std::uint64_t size);
    // Writes bytes at offset; returns 0 or an error code.
    int WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // Syncs the file and puts it at path; returns 0 or an error code, the temporary then removed.
    int Commit();

private:
    ReplacingFile();
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
