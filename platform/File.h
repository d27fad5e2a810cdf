// A readable file as the picture reader sees it: a position, short reads, absolute seeks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Error codes are errno values, and these of the layer's own; negative, so they never clash.
inline constexpr int kNotRegularFile = -1;     // an input that is a FIFO, a device, a socket
inline constexpr int kDanglingLink = -2;       // an output that is a link to nothing
inline constexpr int kUnsupportedOutput = -3;  // an output neither file, character device nor FIFO
inline constexpr int kLinkInFolder = -4;       // a symbolic link where an output folder's file goes
inline constexpr int kNotFileInFolder = -5;    // anything else there that is not a regular file

// The outcome of one read: how many bytes came, and an input/output error (errno-style code,
// 0 for none). A short count without an error means the end of the file was reached.
struct ReadResult {
    std::size_t count = 0;
    int error = 0;
};

// The file's length in bytes, or an error code when the layer cannot tell (length is then 0).
struct LengthResult {
    std::uint64_t length = 0;
    int error = 0;
};

class File {
public:
    virtual ~File() = default;

    // The current position in bytes from the start of the file.
    virtual std::uint64_t GetPosition() const = 0;
    virtual LengthResult GetLength() const = 0;
    // Reads up to count bytes at the current position and moves past them.
    virtual ReadResult Read(void* buffer, std::size_t count) = 0;
    // Moves to an absolute position; a position past the end is allowed (the next read is short).
    // Returns 0 or an error code.
    virtual int Seek(std::uint64_t position) = 0;
    virtual void Close() = 0;
};

// The result of opening a file: the file, or the error code of the failed open.
struct OpenResult {
    std::unique_ptr<File> file;
    int error = 0;
};

// Opens an existing regular file read-only; never creates one, and never waits: a FIFO, a
// device or a socket is refused with kNotRegularFile, a directory with EISDIR.
OpenResult OpenForReading(const std::string& path);

// Human-readable text for an error code of this layer.
std::string DescribeError(int error);

}  // namespace platform
