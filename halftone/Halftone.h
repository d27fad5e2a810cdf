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
// - Error diffusion visits pixels in raster order (alternating only with the serpentine option)
//   and drops every share whose neighbour lies outside the picture. Its error planes hold only
//   the rows at work and the rows below them that the filter reaches, one block per plane (a ring
//   of 64-bit rows on the scan of ScanDiffusion.h); when they cannot be allocated (or
//   the picture is larger than any object can be) the image is left unchanged, and the overloads
//   that take a PlaneAllocator say so.
// - A level count outside kMinLevelCount..kMaxLevelCount leaves the image unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "halftone/MethodOptions.h"

namespace halftone {

// The level counts the N-level methods accept: they divide 256 by the count.
inline constexpr std::int32_t kMinLevelCount = 1;
inline constexpr std::int32_t kMaxLevelCount = 256;

constexpr bool IsLevelCount(std::int32_t levelCount) {
    return levelCount >= kMinLevelCount && levelCount <= kMaxLevelCount;
}

// The ladder of a level count N: its N + 1 rungs k = 0..N stand for k × step, cut to 255 (the top
// rung is N itself). How many distinct values a channel then takes is the method table's business
// (pipeline::ValuesPerChannel), since the cut can merge the top rungs.
struct LevelLadder {
    std::int32_t levelCount;  // N
    std::int32_t step;        // 256 / N, at least 1
};

// The ladder of an accepted count; none for any other.
constexpr std::optional<LevelLadder> LadderOf(std::int32_t levelCount) {
    if (!IsLevelCount(levelCount)) return std::nullopt;
    return LevelLadder{levelCount, 256 / levelCount};
}

// Where the diffusion methods take their error planes from.
class PlaneAllocator {
public:
    // count × size zeroed bytes that std::free releases, as std::calloc gives them, or null.
    virtual void* Allocate(std::size_t count, std::size_t size) = 0;

protected:
    ~PlaneAllocator() = default;
};

// The C allocator.
PlaneAllocator& SystemPlanes();

// What a diffusion method did with the picture.
enum class [[nodiscard]] Diffusion{
    kDone,      // rewrote it, or left it alone as the contract says
    kNoMemory,  // left it alone: its error planes could not be allocated
};

// Black and white by a tiled threshold matrix: white where (b + g + r) / 3 >= threshold.
void OrderedMono2x2(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedMono3x3(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedMono4x4(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedMono8x8(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedMono16x16(std::uint8_t* work, std::int32_t width, std::int32_t height);

// Black and white by the tiled 64×64 blue-noise mask (BlueNoiseMask.h): white where
// (b + g + r) / 3 >= the cell's threshold.
void BlueNoiseMono(std::uint8_t* work, std::int32_t width, std::int32_t height);

// Each channel on its own by the tiled 16×16 matrix, to 2, 4, 8, 16, 32, 64 or N levels.
void OrderedRgb3Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedRgb6Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedRgb9Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedRgb12Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedRgb15Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedRgb18Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                 std::int32_t levelCount);
// Each channel on its own to N levels by OrderedRgbN's rule, with the blue-noise mask's thresholds.
void BlueNoiseRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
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

// The same diffusion methods with their planes from planes, saying whether they had them.
Diffusion FloydSteinbergMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                             PlaneAllocator& planes);
Diffusion FloydSteinbergRgb3Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                PlaneAllocator& planes);
Diffusion FloydSteinbergRgb6Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                PlaneAllocator& planes);
Diffusion FloydSteinbergRgb9Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                PlaneAllocator& planes);
Diffusion FloydSteinbergRgb12Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                 PlaneAllocator& planes);
Diffusion FloydSteinbergRgb15Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                 PlaneAllocator& planes);
Diffusion FloydSteinbergRgb18Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                 PlaneAllocator& planes);
Diffusion FloydSteinbergRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                             std::int32_t levelCount, PlaneAllocator& planes);
Diffusion SierraMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                     PlaneAllocator& planes);
Diffusion SierraLiteMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                         PlaneAllocator& planes);
Diffusion SierraRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                     std::int32_t levelCount, PlaneAllocator& planes);

// The same with options: the serpentine scan (every one), linear light (all but the table
// functions 6Bit to 18Bit, which ignore it) and in linear light the luma gray of the
// black-and-white ones. With either of the first two they run on the scan of ScanDiffusion.h, by
// their own share and level rules, on one thread.
Diffusion FloydSteinbergMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                             const MethodOptions& options, PlaneAllocator& planes);
Diffusion FloydSteinbergRgb3Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                const MethodOptions& options, PlaneAllocator& planes);
Diffusion FloydSteinbergRgb6Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                const MethodOptions& options, PlaneAllocator& planes);
Diffusion FloydSteinbergRgb9Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                const MethodOptions& options, PlaneAllocator& planes);
Diffusion FloydSteinbergRgb12Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                 const MethodOptions& options, PlaneAllocator& planes);
Diffusion FloydSteinbergRgb15Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                 const MethodOptions& options, PlaneAllocator& planes);
Diffusion FloydSteinbergRgb18Bit(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                 const MethodOptions& options, PlaneAllocator& planes);
Diffusion FloydSteinbergRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                             std::int32_t levelCount, const MethodOptions& options,
                             PlaneAllocator& planes);
Diffusion SierraMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                     const MethodOptions& options, PlaneAllocator& planes);
Diffusion SierraLiteMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                         const MethodOptions& options, PlaneAllocator& planes);
Diffusion SierraRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                     std::int32_t levelCount, const MethodOptions& options, PlaneAllocator& planes);

}  // namespace halftone
