// Error planes of the diffusion methods: for each plane one signed 32-bit entry per pixel of the
// whole picture, indexed y × width + x, zeroed, taken from a PlaneAllocator and released when the
// owner goes out of scope, on every path out of the method. The pages of rows a method has
// finished with may go back earlier (RowsDone).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "halftone/Halftone.h"
#include "platform/LargeBlock.h"

namespace halftone {

template <int Count>
class ErrorPlanes {
public:
    // All planes or none: if one cannot be allocated, those already allocated are released and
    // Ok() is false, so a method can leave the picture alone before touching it.
    ErrorPlanes(std::int32_t width, std::int32_t height, PlaneAllocator& allocator) {
        if (width <= 0 || height <= 0) return;
        const std::uint64_t entries =
            static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
        // No object may exceed PTRDIFF_MAX bytes; asking for more only provokes the allocator.
        if (entries > static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) /
                              sizeof(std::int32_t) -
                          kStagger * Count)
            return;
        m_nWidth = static_cast<std::size_t>(width);
        const std::size_t bytes = static_cast<std::size_t>(entries) * sizeof(std::int32_t);
        for (int c = 0; c < Count; ++c) {
            const std::size_t offset = kStagger * static_cast<std::size_t>(c);
            m_pBlocks[c] = static_cast<std::int32_t*>(allocator.Allocate(
                static_cast<std::size_t>(entries) + offset, sizeof(std::int32_t)));
            if (m_pBlocks[c] == nullptr) {
                Release();
                return;
            }
            m_pPlanes[c] = m_pBlocks[c] + offset;
            m_pHeld[c] = reinterpret_cast<std::uint8_t*>(m_pPlanes[c]);
            // A large zeroed block comes as fresh pages from the kernel, and first touch costs a
            // page fault per 4 KiB; huge pages, asked for before anything touches it, cut those
            // faults some 500-fold.
            platform::AdviseHugePages(m_pBlocks[c], bytes + offset * sizeof(std::int32_t));
        }
    }
    ~ErrorPlanes() { Release(); }
    ErrorPlanes(const ErrorPlanes&) = delete;
    ErrorPlanes& operator=(const ErrorPlanes&) = delete;

    bool Ok() const { return m_pPlanes[Count - 1] != nullptr; }
    std::int32_t* operator[](int c) const { return m_pPlanes[c]; }

    // Rows 0..rows − 1 are done with: no entry of theirs is read again. Their memory goes back to
    // the system a huge page at a time, and the rows still to come get those pages again, backed
    // and warm, instead of fresh ones, which a virtual machine is slow to hand out. The planes
    // stay whole-picture planes: only entries that are never read again lose their pages.
    void RowsDone(std::int32_t rows) {
        const std::size_t done = m_nWidth * static_cast<std::size_t>(rows) * sizeof(std::int32_t);
        for (int c = 0; c < Count; ++c)
            m_pHeld[c] = platform::ReleaseHugePages(
                m_pHeld[c], reinterpret_cast<std::uint8_t*>(m_pPlanes[c]) + done);
    }

private:
    // Large blocks from the allocator start at the same place in their pages, so entry x of every
    // plane would too, and the loops that step through the planes side by side would find each
    // read of one plane held up behind the write just made to another at nearly the same
    // address. Each plane starts a cache line further than the one before.
    static constexpr std::size_t kStagger = 64 / sizeof(std::int32_t);

    // In the order the planes were made: 0, 1, 2.
    void Release() {
        for (int c = 0; c < Count; ++c) {
            std::free(m_pBlocks[c]);
            m_pBlocks[c] = m_pPlanes[c] = nullptr;
        }
    }

    std::int32_t* m_pBlocks[Count] = {};  // as the allocator gave them
    std::int32_t* m_pPlanes[Count] = {};  // entry (0, 0) of each plane
    std::size_t m_nWidth = 0;
    std::uint8_t* m_pHeld[Count] = {};  // where each plane's pages still held begin
};

}  // namespace halftone
