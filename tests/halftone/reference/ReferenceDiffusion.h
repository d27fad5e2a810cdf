// The error-diffusion methods as plain loops that follow the integer rules step by step: every
// share is added to its plane entry with its edge test, as the rules state them. The methods in
// halftone/ are tuned for speed and must give the same bytes as these for every input.
#pragma once

#include <cstdint>
#include <span>

#include "halftone/DiffusionFilters.h"

namespace reference {

// Floyd–Steinberg's scaled accumulation, black and white, or per channel to values: 2, 4, 8, 16,
// 32 or 64 ascending values, a clamped value v taking values[v >> (8 − log2(count))].
void FloydSteinbergMono(std::uint8_t* work, std::int32_t width, std::int32_t height);
void FloydSteinbergScaled(std::span<const std::uint8_t> values, std::uint8_t* work,
                          std::int32_t width, std::int32_t height);

// Per-share rounding by any filter: each share floor(error × weight / denominator), as the taps
// give them; black and white on each pixel's gray, or per channel to the ladder of levelCount.
void RoundedShares(std::span<const halftone::Tap> taps, std::int32_t denominator,
                   bool blackAndWhite, std::int32_t levelCount, std::uint8_t* work,
                   std::int32_t width, std::int32_t height);

}  // namespace reference
