// The floor of a whole-process run: read a file whole with read(), write it with write(), nothing
// else. compare-peers times it beside quenby-render on the same picture.
// Usage: quenby-floor-copy INPUT OUTPUT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

int Fail(const char* what, const char* path) {
    std::fprintf(stderr, "quenby-floor-copy: %s %s: %s\n", what, path, std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: quenby-floor-copy INPUT OUTPUT\n", stderr);
        return 2;
    }
    const int in = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (in < 0 || ::fstat(in, &info) != 0) return Fail("cannot open", argv[1]);
    std::vector<char> bytes(static_cast<std::size_t>(info.st_size));
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::read(in, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail("cannot read", argv[1]);
        done += static_cast<std::size_t>(n);
    }
    ::close(in);
    const int out = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return Fail("cannot create", argv[2]);
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(out, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail("cannot write", argv[2]);
        done += static_cast<std::size_t>(n);
    }
    if (::close(out) != 0) return Fail("cannot write", argv[2]);
    return 0;
}
