// Each pixel's index in a palette of at most 256 colours, looked up without a branch that depends
// on the pixel: by its gray value, by its combination of channel values, or, for the rare palette
// whose channels combine in too many ways, through a hash table.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "image/ColourSurvey.h"

namespace image {

// The distinct values of each channel, ranked, so that a pixel's colour becomes a small number:
// its combination of ranks. Dithered pictures have few values per channel, and looking up that
// number costs no branch that depends on the pixel.
struct ChannelRanks {
    static constexpr int kMaxCombinations = 4096;

    // seen[c][v] is nonzero when channel c (0 blue, 1 green, 2 red) takes value v.
    explicit ChannelRanks(const std::array<std::array<std::uint8_t, 256>, 3>& seen);

    // Below Combinations().
    std::uint32_t CombinationOf(const std::uint8_t* bgr) const {
        return (rank[2][bgr[2]] * count[1] + rank[1][bgr[1]]) * count[0] + rank[0][bgr[0]];
    }
    std::uint64_t Combinations() const { return std::uint64_t{count[0]} * count[1] * count[2]; }
    // The colour of a combination.
    std::uint32_t ColourOf(std::uint32_t combination) const;

    std::array<std::array<std::uint16_t, 256>, 3> rank{};
    std::array<std::array<std::uint8_t, 256>, 3> value{};  // by rank
    std::array<std::uint32_t, 3> count{};
};

class PaletteIndex {
public:
    // The index of a colour is its place in palette; every pixel looked up must be in it.
    explicit PaletteIndex(const std::vector<std::uint32_t>& palette);

    // Calls f with the lookup that suits the palette: a small copyable object whose
    // operator()(bgr) gives a pixel's index. Packing loops take it by value, so the compiler can
    // keep its pointers in registers while the loop stores bytes.
    template <typename F>
    void Visit(F&& f) const {
        switch (m_mode) {
            case Mode::kGray:
                return f(ByGray{m_byGray.data()});
            case Mode::kCombination:
                return f(ByCombination{m_ranks.rank[0].data(), m_ranks.rank[1].data(),
                                       m_ranks.rank[2].data(), m_ranks.count[0], m_ranks.count[1],
                                       m_byCombination.data()});
            case Mode::kTable:
                return f(ByTable{&m_table, m_byTable.data()});
        }
    }

    // One pixel at a time, for callers outside a packing loop.
    std::uint8_t operator()(const std::uint8_t* bgr) const {
        std::uint8_t index = 0;
        Visit([&](auto lookup) { index = lookup(bgr); });
        return index;
    }

private:
    enum class Mode { kGray, kCombination, kTable };

    struct ByGray {
        const std::uint8_t* byGray;
        std::uint8_t operator()(const std::uint8_t* bgr) const { return byGray[bgr[0]]; }
    };
    struct ByCombination {
        const std::uint16_t *blue, *green, *red;
        std::uint32_t blues, greens;
        const std::uint8_t* byCombination;
        std::uint8_t operator()(const std::uint8_t* bgr) const {
            return byCombination[(red[bgr[2]] * greens + green[bgr[1]]) * blues + blue[bgr[0]]];
        }
    };
    struct ByTable {
        const ColourTable* table;
        const std::uint8_t* byTable;  // the palette's index of each table index
        std::uint8_t operator()(const std::uint8_t* bgr) const {
            return byTable[table->IndexOf(ColourAt(bgr))];
        }
    };

    static std::array<std::array<std::uint8_t, 256>, 3> ValuesOf(
        const std::vector<std::uint32_t>& palette);

    Mode m_mode = Mode::kTable;
    std::array<std::uint8_t, 256> m_byGray{};
    ChannelRanks m_ranks;
    std::vector<std::uint8_t> m_byCombination;
    ColourTable m_table;
    std::vector<std::uint8_t> m_byTable;
};

}  // namespace image
