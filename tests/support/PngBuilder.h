// Builds PNG files through libpng's writer for tests: any colour type, bit depth, interlace,
// palette and tRNS, from plain sample values.
#pragma once

#include <cstdint>
#include <vector>

namespace testing_support {

struct PngLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int colourType = 0;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    // Samples in raster order, channels per pixel as the colour type has them (palette: indexes).
    std::vector<std::uint16_t> samples;
    std::vector<std::uint8_t> palette;       // red, green, blue per entry
    std::vector<std::uint8_t> paletteAlpha;  // tRNS for a palette picture
    std::vector<std::uint16_t> transparent;  // tRNS for gray (1 value) or RGB (3 values)
};

std::vector<std::uint8_t> BuildPng(const PngLayout& layout);

// The file with a chunk of this type (4 letters) and data inserted right after IHDR, its CRC
// computed.
std::vector<std::uint8_t> InsertPngChunk(const std::vector<std::uint8_t>& png, const char* type,
                                         const std::vector<std::uint8_t>& data);

// Rewrites the IHDR's width and height and its CRC, for claims too large to build honestly.
std::vector<std::uint8_t> PatchPngSize(std::vector<std::uint8_t> png, std::uint32_t width,
                                       std::uint32_t height);

}  // namespace testing_support
