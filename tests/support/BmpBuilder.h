// Builds BMP files byte by byte for tests, with every header field open to change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/TestPictures.h"

namespace testing_support {

struct BmpLayout {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    // More than 40 inserts extra header bytes before the rows; 12 writes the OS/2 1.x header of
    // 16-bit fields; other sizes below 40 cut the 40-byte header short (as OS/2 2.x files do).
    std::uint32_t infoSize = 40;
    std::uint16_t signature = 0x4D42;
    std::uint32_t colourEntries = 0;  // colour-table entries written after the header
    std::int64_t offBits = -1;        // -1: right after the headers and colour table
    std::uint8_t fill = 0xA5;         // value of the row fill bytes, so tests can see them kept
};

// A complete file: headers, colour table and rows; the rows hold work (top-down) turned
// bottom-up, or a byte pattern when work is empty.
std::vector<std::uint8_t> BuildBmp(const BmpLayout& layout, const WorkImage& work = {});

// A 24-bit file of the picture.
std::vector<std::uint8_t> BuildBmp(const WorkImage& work);

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadFile(const std::string& path);

}  // namespace testing_support
