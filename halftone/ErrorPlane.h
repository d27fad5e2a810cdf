// Error planes of the diffusion methods: for each plane one signed 32-bit entry per pixel of the
// whole picture, indexed y × width + x, zeroed, taken from the C allocator and released when the
// owner goes out of scope, on every path out of the method. The pages of rows a method has
// finished with may go back earlier (RowsDone).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace halftone {

template <int Count>
class ErrorPlanes {
public:
    // All planes or none: if one cannot be allocated, those already allocated are released and
    // Ok() is false, so a method can leave the picture alone before touching it.
    ErrorPlanes(std::int32_t width, std::int32_t height) {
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
            m_pBlocks[c] = static_cast<std::int32_t*>(
                std::calloc(static_cast<std::size_t>(entries) + offset, sizeof(std::int32_t)));
            if (m_pBlocks[c] == nullptr) {
                Release();
                return;
            }
            m_pPlanes[c] = m_pBlocks[c] + offset;
            AdviseHugePages(m_pBlocks[c], bytes + offset * sizeof(std::int32_t));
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
    void RowsDone([[maybe_unused]] std::int32_t rows) {
#if defined(__linux__) && defined(MADV_DONTNEED)
        const std::size_t done = m_nWidth * static_cast<std::size_t>(rows) * sizeof(std::int32_t);
        for (int c = 0; c < Count; ++c) {
            const auto start = reinterpret_cast<std::uintptr_t>(m_pPlanes[c]);
            const std::uintptr_t first =
                m_released[c] != 0 ? m_released[c] : (start + kHuge - 1) & ~(kHuge - 1);
            const std::uintptr_t last = (start + done) & ~(kHuge - 1);
            if (last <= first) continue;
            ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
            m_released[c] = last;
        }
#endif
    }

private:
    static constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;

    // Large blocks from the allocator start at the same place in their pages, so entry x of every
    // plane would too, and the loops that step through the planes side by side would find each
    // read of one plane held up behind the write just made to another at nearly the same
    // address. Each plane starts a cache line further than the one before.
    static constexpr std::size_t kStagger = 64 / sizeof(std::int32_t);

    // A large calloc'd block comes as fresh zero pages from the kernel (so calloc need not clear
    // it), and first touch costs a page fault per 4 KiB. Asking for huge pages on its 2 MiB-aligned
    // interior, before anything touches it, cuts those faults some 500-fold. Advice only.
    static void AdviseHugePages([[maybe_unused]] void* block, [[maybe_unused]] std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        const auto start = reinterpret_cast<std::uintptr_t>(block);
        const std::uintptr_t first = (start + kHuge - 1) & ~(kHuge - 1);
        const std::uintptr_t last = (start + size) & ~(kHuge - 1);
        if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
    }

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
    std::uintptr_t m_released[Count] = {};  // where each plane's pages still held begin, or 0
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

// The level rule of the N-level methods: level = value / step truncated, held within 0..N (the
// top level is N, not N − 1), and the level times step, cut to 255, is written.
struct LevelRule {
    std::int32_t levels;  // N, 1..256
    std::int32_t step;    // 256 / N

    std::int32_t operator()(std::int32_t value) const {
        std::int32_t level = value / step;  // truncates toward zero
        if (level < 0) level = 0;
        if (level > levels) level = levels;
        const std::int32_t output = level * step;
        return output > 255 ? 255 : output;
    }
};

// The black-and-white rule: 128 already counts as white.
struct ThresholdRule {
    constexpr std::int32_t operator()(std::int32_t value) const { return value >= 128 ? 255 : 0; }
};

// What a per-share rounding method makes of one value: the byte written, the error passed on
// (measured against that byte and held within ±kErrorLimit), and the share of that error for the
// right-hand neighbour, which the next pixel needs before anything else.
struct Quantized {
    std::int64_t right;  // in 64 bits, as the sums it joins: no widening on the chain
    std::int32_t error;
    std::int32_t output;
};

// Quantized values by table for the values that occur in practice, so the loop spends no division
// and no clamp on the chain from one pixel to the next; values outside the table take the rule
// itself. Both give the same three numbers, the table being filled by that very code.
template <typename Rule>
class RoundedQuantizer {
public:
    // The right share is floor(error × rightWeight / 2^rightShift), in 64 bits since errors reach
    // ±2^30.
    RoundedQuantizer(Rule rule, std::int32_t rightWeight, int rightShift)
        : m_rule(rule), m_nRightWeight(rightWeight), m_nRightShift(rightShift) {
        for (std::int32_t i = 0; i < kCount; ++i) {
            const Quantized q = Compute(kLow + i);
            m_entries[i] = static_cast<std::int32_t>(q.right);
            m_entries[kCount + i] = q.error * 256 + q.output;
        }
    }

    // value is a sum of 32-bit terms that stays within 32 bits; it comes in 64 bits so that it
    // indexes the table (from the entry of value 0) with no widening on the chain.
    Quantized operator()(std::int64_t value) const {
        if (static_cast<std::uint64_t>(value - kLow) < static_cast<std::uint64_t>(kCount))
            [[likely]] {
            const std::int32_t* zero = m_entries - kLow;
            const std::int32_t packed = zero[value + kCount];
            return {zero[value], packed >> 8, packed & 255};
        }
        return Compute(static_cast<std::int32_t>(value));
    }

private:
    // Values of −1024..1023: their errors are small enough to share an entry with the output.
    static constexpr std::int32_t kLow = -1024;
    static constexpr std::int32_t kCount = 2048;

    Quantized Compute(std::int32_t value) const {
        const std::int32_t output = m_rule(value);
        const std::int32_t error = LimitError(value - output);
        const std::int64_t right =
            (std::int64_t{error} * m_nRightWeight) >> m_nRightShift;  // fits 32 bits
        return {right, error, output};
    }

    Rule m_rule;
    std::int32_t m_nRightWeight;
    int m_nRightShift;
    // The right shares of all tabled values, then their errors and outputs as error × 256 + output,
    // in one array, so that a value indexes both straight from one register.
    std::int32_t m_entries[2 * kCount];
};

}  // namespace halftone
