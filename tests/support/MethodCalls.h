// Method functions as test tables hold them.
#pragma once

#include <cstdint>

#include "tests/support/TestPictures.h"

namespace testing_support {

using Method = void (*)(std::uint8_t* work, std::int32_t width, std::int32_t height);
using LevelMethod = void (*)(std::uint8_t* work, std::int32_t width, std::int32_t height,
                             std::int32_t levelCount);

// A level-count method with its count fixed, so it fits a table of plain methods.
template <LevelMethod F, std::int32_t N>
void WithLevels(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    F(work, width, height, N);
}

// What method makes of a copy of image.
inline WorkImage Halftoned(Method method, WorkImage image) {
    method(image.data(), image.width, image.height);
    return image;
}

}  // namespace testing_support
