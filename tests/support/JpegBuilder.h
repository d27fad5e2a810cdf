// Builds JPEG files through libjpeg's encoder for tests.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/TestPictures.h"

namespace testing_support {

struct JpegLayout {
    bool gray = false;
    bool progressive = false;
    bool cmyk = false;
    int hSampling = 1;  // of the luma component; chroma keeps 1 x 1
    int vSampling = 1;
    int quality = 100;
    // With progressive: a script of a DC scan of every component and one full AC scan of each,
    // every one at full precision, so that any of them can be sent again without breaking the
    // progression (for RepeatScan).
    bool repeatableScans = false;
};

// The picture's pixels (blue, green, red; gray takes the green) encoded as the layout says.
std::vector<std::uint8_t> BuildJpeg(const WorkImage& picture, const JpegLayout& layout);

// Rewrites the frame header's height and width, for claims too large to build honestly.
std::vector<std::uint8_t> PatchJpegSize(std::vector<std::uint8_t> jpeg, std::uint16_t width,
                                        std::uint16_t height);

// The file with its scan number scan (from 0) sent times times in all, one copy after another.
std::vector<std::uint8_t> RepeatScan(const std::vector<std::uint8_t>& jpeg, int scan, int times);

}  // namespace testing_support
