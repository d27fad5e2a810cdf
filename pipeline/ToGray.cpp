// The unweighted mean, exactly as the black-and-white methods take it.
#include "pipeline/ToGray.h"

#include <cstddef>

#include "halftone/RowBands.h"

namespace pipeline {

void ToGray(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return;
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    // Each pixel on its own, so the rows go in bands on the pool in use.
    halftone::ForRowBands(height, [=](std::int32_t first, std::int32_t end) {
        const std::size_t stop = row * static_cast<std::size_t>(end);
        for (std::size_t i = row * static_cast<std::size_t>(first); i < stop; i += 3) {
            const auto gray = static_cast<std::uint8_t>((work[i] + work[i + 1] + work[i + 2]) / 3);
            work[i] = work[i + 1] = work[i + 2] = gray;
        }
    });
}

}  // namespace pipeline
