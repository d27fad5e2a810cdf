// The unweighted mean, exactly as the black-and-white methods take it.
#include "pipeline/ToGray.h"

#include <cstddef>

namespace pipeline {

void ToGray(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return;
    const std::size_t end = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
    for (std::size_t i = 0; i < end; i += 3) {
        const auto gray = static_cast<std::uint8_t>((work[i] + work[i + 1] + work[i + 2]) / 3);
        work[i] = work[i + 1] = work[i + 2] = gray;
    }
}

}  // namespace pipeline
