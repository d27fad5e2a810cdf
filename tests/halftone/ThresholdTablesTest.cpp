// The threshold tables, checked against Bayer's index matrices built independently here.
#include <gtest/gtest.h>

#include <vector>

#include "halftone/ThresholdTables.h"

namespace {

using Matrix = std::vector<std::vector<int>>;

// Bayer(2k)[i][j] = 4 × Bayer(k)[i mod k][j mod k] + Bayer2[i div k][j div k].
Matrix Bayer(int n) {
    // The base case and the quadrant offsets at once. n must be a power of two from 2 up; halving
    // other sizes misses 2 or indexes this matrix out of range.
    const Matrix bayer2 = {{0, 2}, {3, 1}};
    if (n == 2) return bayer2;
    const int k = n / 2;
    const Matrix half = Bayer(k);
    Matrix m(n, std::vector<int>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) m[i][j] = 4 * half[i % k][j % k] + bayer2[i / k][j / k];
    return m;
}

TEST(ThresholdTablesTest, FollowTheBayerRelations) {
    // Pins the recursion itself: the first row of the half is 0, 2, giving 0, 8 and then, with the
    // offset 2, 2, 10.
    EXPECT_EQ(Bayer(4)[0], (std::vector<int>{0, 8, 2, 10}));
    const Matrix b2 = Bayer(2), b4 = Bayer(4), b8 = Bayer(8), b16 = Bayer(16);
    const int levels2x2[] = {51, 102, 153, 206};
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y) {
            SCOPED_TRACE(testing::Message() << "x " << x << " y " << y);
            if (x < 2 && y < 2) {
                // The tables are indexed [x][y] and the matrix [row][column], hence the swap.
                EXPECT_EQ(halftone::kThreshold2x2[x][y], levels2x2[b2[y][x]]);
            }
            if (x < 4 && y < 4) {
                EXPECT_EQ(halftone::kThreshold4x4[x][y], 15 * (b4[y][x] + 1));
            }
            if (x < 8 && y < 8) {
                // Compared without the swap: kThreshold8x8[1][0] must be 4 × 48 = 192.
                EXPECT_EQ(halftone::kThreshold8x8[x][y], 4 * b8[x][y]);
            }
            const int b = b16[y][x];
            // Indices 127 and 128 share the threshold 127, so the largest is 254.
            EXPECT_EQ(halftone::kThreshold16x16[x][y], b < 128 ? b : b - 1);
        }
}

TEST(ThresholdTablesTest, AreIndexedColumnFirst) {
    EXPECT_EQ(halftone::kThreshold4x4[1][0], 135);
    EXPECT_EQ(halftone::kThreshold4x4[0][1], 195);
    EXPECT_EQ(halftone::kThreshold16x16[1][0], 127);
    EXPECT_EQ(halftone::kThreshold16x16[0][1], 191);
}

}  // namespace
