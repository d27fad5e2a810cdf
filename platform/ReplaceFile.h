// Writing a whole file so that readers see either the old file or the complete new one.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>

namespace platform {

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
// Returns 0 on success, or the errno-style code of this layer (see DescribeError).
// How many temporaries may be in the making at once; a further writer waits for one to finish.
inline constexpr int kGuardedTemporaries = 64;

// Whether a replacement is synced to the disk before it takes the old file's name. Unsynced, it
// still appears whole or not at all to other programs, but a crash or power cut soon after may
// leave it empty or lose it: for scratch outputs, whose sync can cost more than their render.
enum class Durability { kSynced, kUnsynced };
// For every replacement the process makes from now on; kSynced until set.
void SetDurability(Durability durability);

int WriteFileReplacing(const std::string& path,
                       std::initializer_list<std::span<const std::uint8_t>> pieces);

// The same replacement for a file written in pieces at any offsets, for files too large to hold:
// a temporary in path's folder (guarded against the signals as above) that Commit syncs and
// renames over path. Until then path is left as it was; a ReplacingFile destroyed without a
// successful Commit removes its temporary.
class ReplacingFile {
public:
    struct Opened {
        std::unique_ptr<ReplacingFile> file;  // null when error is set or direct is true
        int error = 0;        // the layer's code for a target it refuses or a failed create
        bool direct = false;  // path is written directly (a device, a FIFO, /dev/stdout), which
                              // takes no writes at offsets; nothing was opened
    };
    static Opened Open(const std::string& path);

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
