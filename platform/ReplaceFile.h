// Writing a whole file so that readers see either the old file or the complete new one.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

namespace platform {

// Writes the pieces, one after the other, to path. What path names decides how:
// - nothing, or a regular file: the pieces go to a temporary file in the same folder, which is
//   synced, renamed over path, and the folder synced. A replaced file keeps its permission bits.
//   On any failure, or SIGINT, SIGTERM or SIGHUP meanwhile, the temporary file is removed and
//   path is left as it was.
// - a symbolic link to a regular file: that file is replaced the same way; the link stays.
// - a character device, a FIFO, or a link through a process's descriptors (/dev/stdout,
//   /dev/fd/N): written directly, since there is nothing to replace.
// - anything else is refused: a directory (EISDIR), a link to nothing (kDanglingLink), a socket
//   or block device (kUnsupportedOutput).
// Returns 0 on success, or the errno-style code of this layer (see DescribeError).
int WriteFileReplacing(const std::string& path,
                       std::initializer_list<std::span<const std::uint8_t>> pieces);

}  // namespace platform
