// How much memory this process can have at most: what bounds decide against.
#pragma once

#include <cstdint>

namespace platform {

// The machine's physical memory, or the process's address-space limit when that is lower; 0
// when the system cannot tell.
std::uint64_t MachineMemoryBytes();

}  // namespace platform
