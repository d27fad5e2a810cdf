// Threshold-matrix halftoning to black and white.
#include "halftone/Halftone.h"
#include "halftone/ThresholdTables.h"

namespace halftone {
namespace {

template <int N>
void OrderedMono(std::uint8_t* work, std::int32_t width, std::int32_t height, const std::int32_t (&table)[N][N]) {
    if (width <= 0 || height <= 0) return;
    std::uint8_t* p = work;
    for (std::int32_t y = 0; y < height; ++y) {
        const int ty = y % N;
        for (std::int32_t x = 0; x < width; ++x, p += 3) {
            const std::int32_t gray = (p[0] + p[1] + p[2]) / 3;
            const std::uint8_t v = gray >= table[x % N][ty] ? 255 : 0;
            p[0] = p[1] = p[2] = v;
        }
    }
}

}  // namespace

void OrderedMono2x2(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    OrderedMono(work, width, height, kThreshold2x2);
}
void OrderedMono3x3(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    OrderedMono(work, width, height, kThreshold3x3);
}
void OrderedMono4x4(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    OrderedMono(work, width, height, kThreshold4x4);
}
void OrderedMono8x8(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    OrderedMono(work, width, height, kThreshold8x8);
}
void OrderedMono16x16(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    OrderedMono(work, width, height, kThreshold16x16);
}

}  // namespace halftone
