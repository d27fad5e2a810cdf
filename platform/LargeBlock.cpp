// Anonymous mappings for large blocks; the C allocator for the rest.
#include "platform/LargeBlock.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace platform {
namespace {

// Blocks of 2 MiB or more get an anonymous mapping of their own, smaller ones come from calloc,
// and both start out zeroed. The size kept in the deleter decides again, on freeing and in
// ReleaseHugePages, which kind a block is, so it has to stay the size that was asked for.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::uintptr_t HugePageUp(const void* at) {
    return (reinterpret_cast<std::uintptr_t>(at) + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
}

std::uintptr_t HugePageDown(const void* at) {
    return reinterpret_cast<std::uintptr_t>(at) & ~std::uintptr_t{kHugePage - 1};
}

bool IsMapped(std::size_t size) {
    return size >= kHugePage;
}

// Rounds up to whole huge pages, so 3 MiB maps 4 MiB; mmap and munmap must be given the same
// figure.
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
    // Closer to SIZE_MAX, the sum in MappedSize could wrap round to a tiny length.
    if (size > SIZE_MAX - kHugePage) return LargeBlock(nullptr, {size});
    void* block = ::mmap(nullptr, MappedSize(size), PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) return LargeBlock(nullptr, {size});
    AdviseHugePages(block, MappedSize(size));
    return LargeBlock(static_cast<std::uint8_t*>(block), {size});
}

void AdviseHugePages(void* block, std::size_t size) {
    const std::uintptr_t first = HugePageUp(block);
    const std::uintptr_t last = HugePageDown(static_cast<std::uint8_t*>(block) + size);
    // Without a whole huge page inside, last is not above first and the unsigned difference would
    // be zero or enormous.
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

std::size_t ReleaseHugePages(LargeBlock& block, std::size_t from, std::size_t to) {
    if (!IsMapped(block.get_deleter().size)) return from;
    // Rounding inwards spares neighbouring bytes on shared pages: in an aligned block, 1 MiB to 5
    // MiB gives back 2 to 4 MiB and returns 4 MiB.
    const std::uintptr_t first = HugePageUp(block.get() + from);
    const std::uintptr_t last = HugePageDown(block.get() + to);
    // A refusal leaves the memory where it is, which is only a cost.
    if (last <= first ||
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0)
        return from;
    return last - reinterpret_cast<std::uintptr_t>(block.get());
}

}  // namespace platform
