// Reads written files back into work images, independently of Quenby's own readers: PNG through
// libpng, raw Netpbm by hand.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tests/support/TestPictures.h"

namespace testing_support {

// The form a PNG file's header declares.
struct PngForm {
    int bitDepth = 0;
    int colourType = 0;  // 0 gray, 2 RGB, 3 palette
    int paletteEntries = 0;
    friend bool operator==(const PngForm&, const PngForm&) = default;
};

PngForm PngFormOf(const std::vector<std::uint8_t>& file);

// Empty when libpng refuses the file.
std::optional<WorkImage> ReadPng(const std::vector<std::uint8_t>& file);
// P4, P5 or P6 with maxval 255 and single-space separators, as Quenby writes them; empty when the
// file is not that.
std::optional<WorkImage> ReadRawNetpbm(const std::vector<std::uint8_t>& file);

}  // namespace testing_support
