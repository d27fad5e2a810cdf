// Files on disk, read through POSIX descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/File.h"

namespace platform {
namespace {

// Reads regular files through a descriptor that DiskFile owns from just after the open until Close
// or destruction. OpenForReading is the way in: it opens without waiting, refuses what is not a
// regular file, and only then hands the object out. The read position lives in m_position, not in
// the kernel, so Seek makes no system call and Read passes the offset each time.
class DiskFile final : public File {
public:
    explicit DiskFile(int fd) : m_fd(fd) {}
    ~DiskFile() override { Close(); }

    std::uint64_t GetPosition() const override { return m_position; }

    LengthResult GetLength() const override {
        struct stat st {};
        if (fstat(m_fd, &st) != 0) return {0, errno};
        if (st.st_size < 0) return {0, EOVERFLOW};
        return {static_cast<std::uint64_t>(st.st_size), 0};
    }

    ReadResult Read(void* buffer, std::size_t count) override {
        ReadResult result;
        // Loops because pread may deliver less than asked. With 60 bytes left and count 100, one
        // pass may bring 60, the next gets 0 and ends the loop: count 60, error 0.
        auto* out = static_cast<unsigned char*>(buffer);
        // pread keeps our own position authoritative, so a seek past the end is only a number.
        while (result.count < count) {
            const ssize_t got = pread(m_fd, out + result.count, count - result.count,
                                      static_cast<off_t>(m_position));
            if (got < 0) {
                if (errno == EINTR) continue;
                // Bytes read before the failure stay counted, and m_position already stands after
                // them.
                result.error = errno;
                break;
            }
            if (got == 0) break;
            result.count += static_cast<std::size_t>(got);
            m_position += static_cast<std::uint64_t>(got);
        }
        return result;
    }

    int Seek(std::uint64_t position) override {
        // Beyond this the cast to the signed off_t in Read could turn the offset negative.
        if (position > static_cast<std::uint64_t>(INT64_MAX)) return EINVAL;
        m_position = position;
        return 0;
    }

    void Close() override {
        if (m_fd >= 0) ::close(m_fd);
        // Marks the descriptor as gone, so the destructor's Close does not close a number that may
        // since belong to another file.
        m_fd = -1;
    }

private:
    int m_fd;
    std::uint64_t m_position = 0;
};

}  // namespace

OpenResult OpenForReading(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return {nullptr, errno};
    // From here the object owns fd, so every early return below closes it; errno is copied into
    // the result before that happens.
    auto file = std::make_unique<DiskFile>(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {nullptr, errno};
    if (S_ISDIR(st.st_mode)) return {nullptr, EISDIR};
    if (!S_ISREG(st.st_mode)) return {nullptr, kNotRegularFile};
    // Non-blocking mode was needed only for the open; the other status flags are kept.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return {nullptr, errno};
    return {std::move(file), 0};
}

std::string DescribeError(int error) {
    switch (error) {
        case kNotRegularFile:
            return "not a regular file";
        case kDanglingLink:
            return "symbolic link to a missing file";
        case kUnsupportedOutput:
            return "not a regular file, character device or FIFO";
        case kLinkInFolder:
            return "a symbolic link, which is never followed in an output folder";
        case kNotFileInFolder:
            return "not a regular file, the only kind an output folder takes";
        default:
            return std::strerror(error);
    }
}

}  // namespace platform
