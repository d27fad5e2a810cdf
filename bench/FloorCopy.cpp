// The floor of a whole-process run: the input read and the output written as quenby-render's
// writer does it, nothing else: 1 MiB pieces streamed into a new temporary in the output's folder,
// which is then renamed over the output (not synced: compare-peers times --no-sync). Writing over
// the old output with O_TRUNC instead cost more than a render, its old blocks freed on the way.
// compare-peers times it beside quenby-render on the same picture.
// Usage: quenby-floor-copy INPUT OUTPUT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kPiece = std::size_t{1} << 20;

int Fail(const char* what, const std::string& path) {
    std::fprintf(stderr, "quenby-floor-copy: %s %s: %s\n", what, path.c_str(),
                 std::strerror(errno));
    return 1;
}

// A piece of up to kPiece bytes, fewer only at the end; -1 on an error.
ssize_t ReadPiece(int fd, char* piece) {
    std::size_t done = 0;
    while (done < kPiece) {
        const ssize_t n = ::read(fd, piece + done, kPiece - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool WriteAll(int fd, const char* bytes, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: quenby-floor-copy INPUT OUTPUT\n", stderr);
        return 2;
    }
    const std::string input = argv[1], output = argv[2];
    const int in = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Fail("cannot open", input);
    const std::string::size_type slash = output.rfind('/');
    const std::string temporary =
        (slash == std::string::npos ? std::string() : output.substr(0, slash + 1)) +
        ".quenby-floor-" + std::to_string(::getpid());
    const int out =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (out < 0) return Fail("cannot create", temporary);
    std::vector<char> piece(kPiece);
    for (;;) {
        const ssize_t n = ReadPiece(in, piece.data());
        if (n < 0) {
            ::unlink(temporary.c_str());
            return Fail("cannot read", input);
        }
        if (n == 0) break;
        if (!WriteAll(out, piece.data(), static_cast<std::size_t>(n))) {
            ::unlink(temporary.c_str());
            return Fail("cannot write", temporary);
        }
    }
    ::close(in);
    if (::close(out) != 0 || ::rename(temporary.c_str(), output.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return Fail("cannot write", output);
    }
    return 0;
}
