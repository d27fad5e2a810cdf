// What colours a picture holds, so that each format can store it in its smallest exact form.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "image/StoredRows.h"

namespace parallel {
class ThreadPool;
}

namespace image {

// Colours as 0xRRGGBB.
inline std::uint32_t ColourAt(const std::uint8_t* bgr) {
    return static_cast<std::uint32_t>(bgr[2]) << 16 | static_cast<std::uint32_t>(bgr[1]) << 8 |
           bgr[0];
}

inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;

// A set of at most 256 colours, each with its index: a small open-addressed table, since a
// dithered picture changes colour nearly every pixel and a lookup must cost a few instructions.
class ColourTable {
public:
    static constexpr int kMaxColours = 256;

    ColourTable() { m_keys.fill(kEmpty); }

    // Adds colour with the next index unless it is there; false when it would be the 257th.
    bool Add(std::uint32_t colour) {
        std::size_t slot = SlotOf(colour);
        while (m_keys[slot] != kEmpty) {
            if (m_keys[slot] == colour) return true;
            slot = (slot + 1) % kSlots;
        }
        if (m_count == kMaxColours) return false;
        m_keys[slot] = colour;
        m_indices[slot] = static_cast<std::uint8_t>(m_count++);
        return true;
    }

    // The index of a colour that was added.
    std::uint8_t IndexOf(std::uint32_t colour) const {
        std::size_t slot = SlotOf(colour);
        while (m_keys[slot] != colour) slot = (slot + 1) % kSlots;
        return m_indices[slot];
    }

    int Count() const { return m_count; }

    // The colours, in no particular order.
    std::vector<std::uint32_t> Colours() const;

private:
    static constexpr std::size_t kSlots = 1024;          // at most a quarter full
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;  // no 24-bit colour

    static std::size_t SlotOf(std::uint32_t colour) { return (colour * 0x9E3779B1u) >> 22; }

    std::array<std::uint32_t, kSlots> m_keys;
    std::array<std::uint8_t, kSlots> m_indices{};
    int m_count = 0;
};

struct PictureColours {
    bool blackAndWhite = true;  // every pixel is 000000 or FFFFFF
    bool gray = true;           // every pixel has three equal bytes
    // Every colour, ascending, when there are at most 256; empty when there are more.
    std::vector<std::uint32_t> palette;
};

// Surveys every pixel, on pool's threads when there is one; the result does not depend on them.
PictureColours SurveyColours(const StoredRows& rows, parallel::ThreadPool* pool);

}  // namespace image
