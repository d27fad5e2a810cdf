// This program's own mmap wins over the C library's and passes every call on to it, but the one
// a test asked to refuse.
#include "tests/image/MappingSpy.h"

#include <dlfcn.h>
#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace mapping_spy {
namespace {

// Smaller blocks come from the C allocator, as do the test framework's own.
constexpr std::size_t kPictureSized = std::size_t{2} << 20;

std::atomic<bool> g_active{false};
std::atomic<int> g_refused{-1};
std::atomic<int> g_count{0};

using Mmap = void*(void*, std::size_t, int, int, int, off_t);

}  // namespace

Refusal::Refusal(int index) {
    g_refused = index;
    g_count = 0;
    g_active = true;
}

Refusal::~Refusal() {
    g_active = false;
}

int Refusal::Mappings() const {
    return g_count;
}

}  // namespace mapping_spy

extern "C" void* mmap(void* address, std::size_t length, int protection, int flags, int fd,
                      off_t offset) noexcept {
    using namespace mapping_spy;
    if (g_active && (flags & MAP_ANONYMOUS) != 0 && length >= kPictureSized &&
        g_count++ == g_refused) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    static Mmap* const next = reinterpret_cast<Mmap*>(dlsym(RTLD_NEXT, "mmap"));
    return next(address, length, protection, flags, fd, offset);
}
