// Anonymous mappings for large blocks; the C allocator for the rest.
#include "platform/LargeBlock.h"

#include <sys/mman.h>

#include <cstdlib>

namespace platform {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

bool IsMapped(std::size_t size) {
    return size >= kHugePage;
}

std::size_t MappedSize(std::size_t size) {
    return (size + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void LargeBlockDeleter::operator()(std::uint8_t* block) const {
    if (IsMapped(size))
        ::munmap(block, MappedSize(size));
    else
        std::free(block);
}

LargeBlock AllocateLargeBlock(std::size_t size) {
    if (!IsMapped(size)) {
        // calloc(0) may return null; a one-byte block keeps "null" meaning "no memory".
        auto* block = static_cast<std::uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
        return LargeBlock(block, {size});
    }
    if (size > SIZE_MAX - kHugePage) return LargeBlock(nullptr, {size});
    void* block = ::mmap(nullptr, MappedSize(size), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return LargeBlock(nullptr, {size});
    ::madvise(block, MappedSize(size), MADV_HUGEPAGE);  // advice only; works without it
    return LargeBlock(static_cast<std::uint8_t*>(block), {size});
}

}  // namespace platform
