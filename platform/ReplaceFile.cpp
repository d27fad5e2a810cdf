// Temporary file, full write, rename: a failed write never leaves a partial output.
#include "platform/ReplaceFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform {
namespace {

int WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

int WriteFileReplacing(const std::string& path,
                       std::initializer_list<std::span<const std::uint8_t>> pieces) {
    std::string pattern = path + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return errno;

    // mkstemp creates the file 0600; give the result the permissions a plain create would.
    int error = ::fchmod(fd, 0666 & ~CurrentUmask()) != 0 ? errno : 0;
    for (const auto& piece : pieces)
        if (error == 0) error = WriteAll(fd, piece);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(name.data(), path.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(name.data());
    return error;
}

}  // namespace platform
