// The error-diffusion methods as plain loops that follow the integer rules step by step: every
// share is added to its plane entry with its edge test, as the rules state them. The methods in
// halftone/ are tuned for speed and must give the same bytes as these for every input.
#pragma once

#include <cstdint>

namespace reference {

void FloydSteinbergMono(std::uint8_t* work, std::int32_t width, std::int32_t height);
void FloydSteinbergRgb3Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void FloydSteinbergRgb6Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void FloydSteinbergRgb9Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void FloydSteinbergRgb12Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void FloydSteinbergRgb15Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void FloydSteinbergRgb18Bit(std::uint8_t* work, std::int32_t width, std::int32_t height);
void FloydSteinbergRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                        std::int32_t levelCount);

void SierraMono(std::uint8_t* work, std::int32_t width, std::int32_t height);
void SierraLiteMono(std::uint8_t* work, std::int32_t width, std::int32_t height);
void SierraRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                std::int32_t levelCount);

}  // namespace reference
