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
    // An APP1 segment's data written after the JFIF header, when not empty.
    std::vector<std::uint8_t> app1;
};

// The picture's pixels (blue, green, red; gray takes the green) encoded as the layout says.
std::vector<std::uint8_t> BuildJpeg(const WorkImage& picture, const JpegLayout& layout);

// A TIFF block whose first directory holds the orientation tag with value (unchecked), in
// either byte order, after one other tag.
std::vector<std::uint8_t> TiffWithOrientation(int value, bool bigEndian);
// An APP1 segment's data: "Exif", two NULs and that block.
std::vector<std::uint8_t> ExifApp1(int orientation, bool bigEndian = true);

// Rewrites the frame header's height and width, for claims too large to build honestly.
std::vector<std::uint8_t> PatchJpegSize(std::vector<std::uint8_t> jpeg, std::uint16_t width,
                                        std::uint16_t height);

// The file with its scan number scan (from 0) sent times times in all, one copy after another.
std::vector<std::uint8_t> RepeatScan(const std::vector<std::uint8_t>& jpeg, int scan, int times);

}  // namespace testing_support
