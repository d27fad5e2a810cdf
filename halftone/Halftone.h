// The halftoning methods: free functions that rewrite a work image in place.
//
// Common contract of every function here:
// - work points to a work image: width × height pixels, top-down, 3 bytes per pixel (blue,
//   green, red), rows of exactly width × 3 bytes, so pixel (x, y) begins at 3 × (y × width + x).
// - The image is rewritten in place; nothing is kept between calls and no global is read but
//   the constant tables.
// - A width or height of 0 or less leaves the buffer untouched.
// - Arithmetic follows the methods' integer rules exactly: division truncates toward zero,
//   right shifts of signed values round toward minus infinity, so the same input always gives
//   the same bytes. Where a rule's 32-bit intermediate could overflow, a wider one is used; the
//   result is identical wherever the 32-bit computation does not overflow.
// - Error diffusion visits pixels in raster order (never alternating) and drops every share whose
//   neighbour lies outside the picture. Its error planes cover the whole picture; when they
//   cannot be allocated the image is left unchanged.
// - A level count outside 1..256 leaves the image unchanged.
#pragma once

#include <cstdint>

namespace halftone {

// The level counts the N-level methods accept: they divide 256 by the count.
inline constexpr std::int32_t kMinLevelCount = 1;
inline constexpr std::int32_t kMaxLevelCount = 256;

constexpr bool IsLevelCount(std::int32_t levelCount) {
    return levelCount >= kMinLevelCount && levelCount <= kMaxLevelCount;
}

// Black and white by a tiled threshold matrix: white where (b + g + r) / 3 >= threshold.
void OrderedMono2x2(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedMono3x3(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedMono4x4(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedMono8x8(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedMono16x16(std::uint8_t* work, std::int32_t width, std::int32_t height);

// Each channel on its own by the tiled 16×16 matrix, to 2, 4, 8, 16, 32, 64 or N levels.
void OrderedRgb3Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedRgb6Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedRgb9Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedRgb12Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedRgb15Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedRgb18Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                 std::int32_t levelCount);

// Floyd–Steinberg error diffusion: black and white, and per channel.
void FloydSteinbergMono(std::uint8_t* work, std::int32_t width, std::int32_t height);
void FloydSteinbergRgb3Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void FloydSteinbergRgb6Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void FloydSteinbergRgb9Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void FloydSteinbergRgb12Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void FloydSteinbergRgb15Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void FloydSteinbergRgb18Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void FloydSteinbergRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                        std::int32_t levelCount);

// Sierra (three rows) and Sierra Lite (two rows) error diffusion.
void SierraMono(std::uint8_t* work, std::int32_t width, std::int32_t height);
void SierraLiteMono(std::uint8_t* work, std::int32_t width, std::int32_t height);
void SierraRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                std::int32_t levelCount);

}  // namespace halftone
