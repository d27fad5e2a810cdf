// Memory for picture-sized blocks, arranged so that touching it the first time is cheap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

struct LargeBlockDeleter {
    std::size_t size = 0;
    void operator()(std::uint8_t* block) const;
};

using LargeBlock = std::unique_ptr<std::uint8_t[], LargeBlockDeleter>;

// A block of size bytes, all zero, or null when the memory cannot be had. Large blocks are
// mapped with transparent huge pages where the system offers them, so the first write faults
// once per 2 MiB instead of once per 4 KiB.
LargeBlock AllocateLargeBlock(std::size_t size);

// Asks for huge pages on the whole 2 MiB pages inside [block, block + size), for memory nothing
// has touched yet: its first touch then faults once per 2 MiB. Advice only; any block will do.
void AdviseHugePages(void* block, std::size_t size);

// Hands the whole 2 MiB pages of block's bytes [from, to) back to the system, for bytes never
// read again (touched again, they read as zero); a small block keeps its memory. Returns where
// the next call can start: the end of what went back, or from.
std::size_t ReleaseHugePages(LargeBlock& block, std::size_t from, std::size_t to);

}  // namespace platform
