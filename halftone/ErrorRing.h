// The error rows of the diffusion methods: for each plane a ring of rows, one signed 32-bit entry
// per column, picture row y in slot y mod Rows(), zeroed, taken from a PlaneAllocator and released
// when the owner goes out of scope, on every path out of the method.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "halftone/Halftone.h"
#include "platform/LargeBlock.h"

namespace halftone {

template <int Count>
class ErrorRing {
public:
    // One block per plane, all or none: if one cannot be allocated, those already allocated are
    // released and Ok() is false, so a method can leave the picture alone before touching it.
    ErrorRing(std::int32_t width, std::int32_t rows, PlaneAllocator& allocator) {
        if (width <= 0 || rows <= 0) return;
        const std::uint64_t entries =
            static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(rows);
        // No object may exceed PTRDIFF_MAX bytes; asking for more only provokes the allocator.
        if (entries > static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) /
                              sizeof(std::int32_t) -
                          kStagger * Count)
            return;
        m_nWidth = static_cast<std::size_t>(width);
        m_nRows = rows;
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
            // A wide picture's ring spans megabytes of fresh pages; huge pages, asked for before
            // anything touches them, cut its first-touch faults some 500-fold.
            platform::AdviseHugePages(m_pBlocks[c], bytes + offset * sizeof(std::int32_t));
        }
    }
    ~ErrorRing() { Release(); }
    ErrorRing(const ErrorRing&) = delete;
    ErrorRing& operator=(const ErrorRing&) = delete;

    bool Ok() const { return m_pPlanes[Count - 1] != nullptr; }
    std::int32_t Rows() const { return m_nRows; }

    // Plane c's entries of picture row y (y >= 0).
    std::int32_t* Row(int c, std::int32_t y) const {
        return m_pPlanes[c] + m_nWidth * static_cast<std::size_t>(y % m_nRows);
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
    std::int32_t* m_pPlanes[Count] = {};  // slot 0 of each plane
    std::size_t m_nWidth = 0;
    std::int32_t m_nRows = 1;
};

}  // namespace halftone
