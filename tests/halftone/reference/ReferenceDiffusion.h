// The error-diffusion methods as plain loops that follow the integer rules step by step: every
// share is added to its plane entry with its edge test, as the rules state them. The methods in
// halftone/ are tuned for speed and must give the same bytes as these for every input.
#pragma once

#include <cstdint>
#include <span>

#include "halftone/DiffusionFilters.h"

namespace reference {

// The options of the plain loops: the serpentine scan (odd rows right to left, every tap's dx
// mirrored) and linear light (values and errors on kSrgbToLinear16, the floor ladder deciding at
// the rungs' light and 65536 for an uncut top rung, a black-and-white gray by its linear luma with
// luma), the entries in 64 bits throughout.
struct Scan {
    bool serpentine = false;
    bool linear = false;
    bool luma = false;
};

// Floyd–Steinberg's scaled accumulation, black and white, or per channel to values: 2, 4, 8, 16,
// 32 or 64 ascending values, a clamped value v taking values[v >> (8 − log2(count))]; in linear
// light only the two values 0 and 255, white from 32768.
void FloydSteinbergMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                        Scan scan = {});
void FloydSteinbergScaled(std::span<const std::uint8_t> values, std::uint8_t* work,
                          std::int32_t width, std::int32_t height, Scan scan = {});

// Per-share rounding by any filter: each share floor(error × weight / denominator), as the taps
// give them; black and white on each pixel's gray, or per channel to the ladder of levelCount.
void RoundedShares(std::span<const halftone::Tap> taps, std::int32_t denominator,
                   bool blackAndWhite, std::int32_t levelCount, std::uint8_t* work,
                   std::int32_t width, std::int32_t height, Scan scan = {});

}  // namespace reference
