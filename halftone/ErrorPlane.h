// Error planes of the diffusion methods: for each plane one signed 32-bit entry per pixel of the
// whole picture, indexed y × width + x, zeroed, taken from the C allocator and released when the
// owner goes out of scope, on every path out of the method.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace halftone {

template <int Count>
class ErrorPlanes {
public:
    // All planes or none: if one cannot be allocated, those already allocated are released and
    // Ok() is false, so a method can leave the picture alone before touching it.
    ErrorPlanes(std::int32_t width, std::int32_t height) {
        if (width <= 0 || height <= 0) return;
        const std::uint64_t entries = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
        // No object may exceed PTRDIFF_MAX bytes; asking for more only provokes the allocator.
        if (entries > static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max()) /
                          sizeof(std::int32_t))
            return;
        for (int c = 0; c < Count; ++c) {
            m_pPlanes[c] = static_cast<std::int32_t*>(
                std::calloc(static_cast<std::size_t>(entries), sizeof(std::int32_t)));
            if (m_pPlanes[c] == nullptr) {
                Release();
                return;
            }
        }
    }
    ~ErrorPlanes() { Release(); }
    ErrorPlanes(const ErrorPlanes&) = delete;
    ErrorPlanes& operator=(const ErrorPlanes&) = delete;

    bool Ok() const { return m_pPlanes[Count - 1] != nullptr; }
    std::int32_t* operator[](int c) const { return m_pPlanes[c]; }

private:
    // In the order the planes were made: 0, 1, 2.
    void Release() {
        for (std::int32_t*& plane : m_pPlanes) {
            std::free(plane);
            plane = nullptr;
        }
    }

    std::int32_t* m_pPlanes[Count] = {};
};

// The per-share rounding schemes spread errors that, where the top level stays below 255, grow
// over bright areas row by row. They hold each error within ±kErrorLimit before spreading it: the
// shares one entry receives add up to at most the largest error they come from, plus one per share
// for rounding down, so entries and values stay inside 32 bits. The largest pictures the reader
// accepts reach errors below 2^23 (white with the top level 129 gains up to some 220 a row, up to
// a cap the width sets), so for them this changes nothing.
inline constexpr std::int32_t kErrorLimit = 1 << 30;

inline std::int32_t LimitError(std::int32_t error) {
    return error < -kErrorLimit ? -kErrorLimit : error > kErrorLimit ? kErrorLimit : error;
}

}  // namespace halftone
