// The memory figures of Linux, from sysconf and getrlimit.
#include "platform/MachineMemory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace platform {

// Multiplies physical pages by page size, then caps the product with the soft address-space limit
// if one is set.
std::uint64_t MachineMemoryBytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    std::uint64_t bytes = pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) *
                                                          static_cast<std::uint64_t>(pageSize)
                                                    : 0;
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        bytes = bytes == 0 ? limit.rlim_cur : std::min<std::uint64_t>(bytes, limit.rlim_cur);
    return bytes;
}

}  // namespace platform
