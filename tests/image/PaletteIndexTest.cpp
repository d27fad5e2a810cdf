// A palette in its own order may list a colour twice: its pixels take the first index, the one
// a palette method chooses, in every kind of lookup.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image/PaletteIndex.h"

namespace {

TEST(PaletteIndexTest, ARepeatedColourTakesItsFirstIndex) {
    std::vector<std::uint32_t> many;  // more combinations of values than the ranks' table holds
    for (std::uint32_t i = 0; i < 200; ++i) many.push_back(i * 0x010307u);
    const struct {
        const char* kind;
        std::vector<std::uint32_t> palette;
        std::uint32_t repeated;
    } cases[] = {
        {"gray", {0x000000, 0x808080, 0xFFFFFF, 0x000000}, 0x000000},
        {"combination", {0xFF0000, 0x000000, 0xFF0000}, 0xFF0000},
        {"table", many, many[5]},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.kind);
        const std::size_t first = c.palette.size();
        c.palette.push_back(c.palette[0]);
        c.palette.push_back(c.repeated);
        const image::PaletteIndex index(c.palette);
        const auto at = [&](std::uint32_t colour) {
            const std::uint8_t bgr[3] = {static_cast<std::uint8_t>(colour),
                                         static_cast<std::uint8_t>(colour >> 8),
                                         static_cast<std::uint8_t>(colour >> 16)};
            return index(bgr);
        };
        EXPECT_EQ(at(c.palette[0]), 0);
        for (std::size_t i = 0; i < first; ++i)
            if (c.palette[i] == c.repeated) {
                EXPECT_EQ(at(c.repeated), i);
                break;
            }
        EXPECT_EQ(at(c.palette[first - 1]), c.palette[first - 1] == c.palette[0] ? 0u : first - 1);
    }
}

}  // namespace
