/*
 * Turns a tightly packed picture of three bytes per pixel to gray in place. Each band handed out
 * by ForRowBands covers whole rows and touches only its own bytes, so bands need no order.
 */
#include "pipeline/LumaGray.h"

#include <cstddef>

#include "halftone/RowBands.h"

namespace pipeline {

void ToLumaGray(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return;
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    halftone::ForRowBands(height, [=](std::int32_t first, std::int32_t end) {
        const std::size_t stop = row * static_cast<std::size_t>(end);
        for (std::size_t i = row * static_cast<std::size_t>(first); i < stop; i += 3)
            work[i] = work[i + 1] = work[i + 2] = LumaOf(work[i], work[i + 1], work[i + 2]);
    });
}

}  // namespace pipeline
