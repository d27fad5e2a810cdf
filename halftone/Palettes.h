// The output tables of the table-driven Floyd–Steinberg methods.
//
// Each table maps the top bits of a channel value (already cut to 0..255) to the value written:
// kPaletteN[value >> shift], shift = 8 − log2(N). The lookup takes those bits as they are; it is
// not a search for the nearest entry. All three channels use the same table. Every table starts
// at 0 and ends at 255, so a value cut at either end is written as the end it was cut to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace halftone {

// 4 levels, index value >> 6: 85 × index.
inline constexpr std::uint8_t kPalette4[4] = {0, 85, 170, 255};

// 8 levels, index value >> 5: 36 × index, but the last entry is 255 rather than 252.
inline constexpr std::uint8_t kPalette8[8] = {0, 36, 72, 108, 144, 180, 216, 255};

// 16 levels, index value >> 4: 17 × index.
inline constexpr std::uint8_t kPalette16[16] = {0,   17,  34,  51,  68,  85,  102, 119,
                                                136, 153, 170, 187, 204, 221, 238, 255};

// 32 levels, index value >> 3: 8 × index up to index 8, then 8 × (index + 1) up to index 30, and
// 255 at index 31. So 72 never occurs: index 9 already holds 80.
inline constexpr std::uint8_t kPalette32[32] = {
    0,   8,   16,  24,  32,  40,  48,  56,  64,  80,  88,  96,  104, 112, 120, 128,
    136, 144, 152, 160, 168, 176, 184, 192, 200, 208, 216, 224, 232, 240, 248, 255};

// 64 levels, index value >> 2: 4 × index up to index 30, 126 and 130 at indices 31 and 32, then
// 4 × (index + 1) up to index 62, and 255 at index 63. So 124, 128 and 132 never occur.
inline constexpr std::uint8_t kPalette64[64] = {
    0,   4,   8,   12,  16,  20,  24,  28,  32,  36,  40,  44,  48,  52,  56,  60,
    64,  68,  72,  76,  80,  84,  88,  92,  96,  100, 104, 108, 112, 116, 120, 126,
    130, 136, 140, 144, 148, 152, 156, 160, 164, 168, 172, 176, 180, 184, 188, 192,
    196, 200, 204, 208, 212, 216, 220, 224, 228, 232, 236, 240, 244, 248, 252, 255};

namespace palette_detail {
template <std::size_t N, typename Rule>
constexpr bool Follows(const std::uint8_t (&table)[N], Rule rule) {
    for (std::size_t i = 0; i < N; ++i)
        if (table[i] != rule(static_cast<int>(i))) return false;
    return true;
}
}  // namespace palette_detail

static_assert(std::size(kPalette4) == 4 && std::size(kPalette8) == 8 &&
              std::size(kPalette16) == 16 && std::size(kPalette32) == 32 &&
              std::size(kPalette64) == 64);
// Each table is its rule above, entry by entry.
static_assert(palette_detail::Follows(kPalette4, [](int i) { return 85 * i; }));
static_assert(palette_detail::Follows(kPalette8, [](int i) { return i < 7 ? 36 * i : 255; }));
static_assert(palette_detail::Follows(kPalette16, [](int i) { return 17 * i; }));
static_assert(palette_detail::Follows(kPalette32, [](int i) {
    return i <= 8 ? 8 * i : i <= 30 ? 8 * (i + 1) : 255;
}));
static_assert(palette_detail::Follows(kPalette64, [](int i) {
    return i <= 30 ? 4 * i : i == 31 ? 126 : i == 32 ? 130 : i <= 62 ? 4 * (i + 1) : 255;
}));
// The entries that break the plain pattern, spelled out.
static_assert(kPalette8[7] == 255);
static_assert(kPalette32[8] == 64 && kPalette32[9] == 80 && kPalette32[31] == 255);
static_assert(kPalette64[31] == 126 && kPalette64[32] == 130 && kPalette64[33] == 136 &&
              kPalette64[63] == 255);

}  // namespace halftone
