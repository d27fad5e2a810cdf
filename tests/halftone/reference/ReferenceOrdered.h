// The threshold methods as plain loops, step by step as their rules state them: the yardstick for
// the tuned ones in halftone/, which must give the same bytes for every input.
#pragma once

#include <cstdint>
#include <string_view>

namespace reference {

void OrderedMono2x2(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedMono3x3(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedMono4x4(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedMono8x8(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedMono16x16(std::uint8_t* work, std::int32_t width, std::int32_t height);

void OrderedRgb3Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedRgb6Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedRgb9Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedRgb12Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedRgb15Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedRgb18Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void OrderedRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                 std::int32_t levelCount);

// The blue-noise mask's methods, from the mask's ranks: black and white by the rank's centre,
// g / 255 > (r + 1/2) / 4096; per channel to N levels by the threshold T of the rank.
void BlueNoiseMono(std::uint8_t* work, std::int32_t width, std::int32_t height);
void BlueNoiseRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                   std::int32_t levelCount);

// The plain loop of a threshold method by its function name (the level count read only by those
// that take one), so that tests can walk the method table; null for a name with none.
using OrderedLoop = void (*)(std::uint8_t* work, std::int32_t width, std::int32_t height,
                             std::int32_t levelCount);
OrderedLoop OrderedLoopOf(std::string_view function);

}  // namespace reference
