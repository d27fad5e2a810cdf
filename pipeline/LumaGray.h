// The luma gray that a black-and-white method takes with the luma option.
#pragma once

#include <cstdint>

namespace pipeline {

// The luma of one pixel, R = byte 2, G = byte 1, B = byte 0: the weights add up to 256, so a gray
// pixel keeps its value and white stays 255.
constexpr std::uint8_t LumaOf(std::uint8_t b, std::uint8_t g, std::uint8_t r) {
    return static_cast<std::uint8_t>((77 * r + 150 * g + 29 * b + 128) >> 8);
}

// Writes every pixel's luma into its three bytes. A black-and-white method reads only the mean of
// the three, so on this picture it gives what it gives with luma as its gray. A width or height of
// 0 or less does nothing.
void ToLumaGray(std::uint8_t* work, std::int32_t width, std::int32_t height);

}  // namespace pipeline
