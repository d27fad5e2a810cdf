// Method functions as test tables hold them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <vector>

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

// A small gray picture, given and expected as one gray value per pixel in raster order.
struct GrayCase {
    const char* name;
    Method method;
    int width, height;
    std::vector<int> input, expected;
};

// Checks every case, naming the failing ones.
inline void ExpectGrayCases(std::span<const GrayCase> cases) {
    for (const GrayCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Grays(Halftoned(c.method, FromGrays(c.width, c.height, c.input))), c.expected);
    }
}

}  // namespace testing_support
