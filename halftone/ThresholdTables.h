// The threshold matrices of the ordered methods.
//
// Every table is indexed column first: the threshold of the pixel in column x and row y is
// table[x mod n][y mod n], tiled from the top-left pixel of the work image. Values lie in 0..254.
// The tables derive from Bayer's index matrices (Bayer2 = {{0, 2}, {3, 1}}, indexed [row][column],
// Bayer(2k)[i][j] = 4 × Bayer(k)[i mod k][j mod k] + Bayer2[i div k][j div k]):
//   2×2:   51, 102, 153, 206 where Bayer2[y][x] is 0, 1, 2, 3 (206, not 204);
//   3×3:   no such rule; the table is the definition;
//   4×4:   15 × (Bayer4[y][x] + 1);
//   8×8:   4 × Bayer8[x][y] (this one takes the Bayer matrix column first);
//   16×16: Bayer16[y][x], less 1 where that is 128 or more (so 127 occurs twice, 255 never).
#pragma once

#include <cstdint>

namespace halftone {

inline constexpr std::int32_t kThreshold2x2[2][2] = {
    {51, 206},
    {153, 102},
};

inline constexpr std::int32_t kThreshold3x3[3][3] = {
    {181, 231, 131},
    {50, 25, 100},
    {156, 75, 206},
};

inline constexpr std::int32_t kThreshold4x4[4][4] = {
    {15, 195, 60, 240},
    {135, 75, 180, 120},
    {45, 225, 30, 210},
    {165, 105, 150, 90},
};

inline constexpr std::int32_t kThreshold8x8[8][8] = {
    {0, 128, 32, 160, 8, 136, 40, 168},   {192, 64, 224, 96, 200, 72, 232, 104},
    {48, 176, 16, 144, 56, 184, 24, 152}, {240, 112, 208, 80, 248, 120, 216, 88},
    {12, 140, 44, 172, 4, 132, 36, 164},  {204, 76, 236, 108, 196, 68, 228, 100},
    {60, 188, 28, 156, 52, 180, 20, 148}, {252, 124, 220, 92, 244, 116, 212, 84},
};

inline constexpr std::int32_t kThreshold16x16[16][16] = {
    {0, 191, 48, 239, 12, 203, 60, 251, 3, 194, 51, 242, 15, 206, 63, 254},
    {127, 64, 175, 112, 139, 76, 187, 124, 130, 67, 178, 115, 142, 79, 190, 127},
    {32, 223, 16, 207, 44, 235, 28, 219, 35, 226, 19, 210, 47, 238, 31, 222},
    {159, 96, 143, 80, 171, 108, 155, 92, 162, 99, 146, 83, 174, 111, 158, 95},
    {8, 199, 56, 247, 4, 195, 52, 243, 11, 202, 59, 250, 7, 198, 55, 246},
    {135, 72, 183, 120, 131, 68, 179, 116, 138, 75, 186, 123, 134, 71, 182, 119},
    {40, 231, 24, 215, 36, 227, 20, 211, 43, 234, 27, 218, 39, 230, 23, 214},
    {167, 104, 151, 88, 163, 100, 147, 84, 170, 107, 154, 91, 166, 103, 150, 87},
    {2, 193, 50, 241, 14, 205, 62, 253, 1, 192, 49, 240, 13, 204, 61, 252},
    {129, 66, 177, 114, 141, 78, 189, 126, 128, 65, 176, 113, 140, 77, 188, 125},
    {34, 225, 18, 209, 46, 237, 30, 221, 33, 224, 17, 208, 45, 236, 29, 220},
    {161, 98, 145, 82, 173, 110, 157, 94, 160, 97, 144, 81, 172, 109, 156, 93},
    {10, 201, 58, 249, 6, 197, 54, 245, 9, 200, 57, 248, 5, 196, 53, 244},
    {137, 74, 185, 122, 133, 70, 181, 118, 136, 73, 184, 121, 132, 69, 180, 117},
    {42, 233, 26, 217, 38, 229, 22, 213, 41, 232, 25, 216, 37, 228, 21, 212},
    {169, 106, 153, 90, 165, 102, 149, 86, 168, 105, 152, 89, 164, 101, 148, 85},
};

namespace detail {

// How often value occurs in an n×n table.
template <int N>
constexpr int CountOf(const std::int32_t (&table)[N][N], std::int32_t value) {
    int count = 0;
    for (int x = 0; x < N; ++x)
        for (int y = 0; y < N; ++y) count += table[x][y] == value;
    return count;
}

// Whether every cell is a distinct multiple of step, offset by first, covering n×n values.
template <int N>
constexpr bool IsEvenLadder(const std::int32_t (&table)[N][N], std::int32_t first,
                            std::int32_t step) {
    for (int k = 0; k < N * N; ++k)
        if (CountOf(table, first + step * k) != 1) return false;
    return true;
}

// The 3×3 table is two ladders of 25: 25..100 and 131..231.
constexpr bool Is3x3Set() {
    constexpr std::int32_t kValues[] = {25, 50, 75, 100, 131, 156, 181, 206, 231};
    for (std::int32_t v : kValues)
        if (CountOf(kThreshold3x3, v) != 1) return false;
    return true;
}

constexpr bool Is16x16Ladder() {
    for (int v = 0; v <= 255; ++v) {
        const int expected = v == 127 ? 2 : v == 255 ? 0 : 1;
        if (CountOf(kThreshold16x16, v) != expected) return false;
    }
    return true;
}

}  // namespace detail

static_assert(detail::CountOf(kThreshold2x2, 51) == 1 && detail::CountOf(kThreshold2x2, 102) == 1 &&
              detail::CountOf(kThreshold2x2, 153) == 1 && detail::CountOf(kThreshold2x2, 206) == 1);
static_assert(detail::Is3x3Set());
static_assert(detail::IsEvenLadder(kThreshold4x4, 15, 15));
static_assert(detail::IsEvenLadder(kThreshold8x8, 0, 4));
static_assert(detail::Is16x16Ladder());

}  // namespace halftone
