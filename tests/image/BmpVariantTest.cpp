// BMP layouts beyond plain 24-bit rows: palettes, RLE codes, bit masks, alpha, top-down rows and
// the older and newer headers, and the values that must be refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "image/BmpFormat.h"
#include "tests/support/ReadBack.h"
#include "tests/support/RefusalCase.h"

namespace {

using image::LoadFailure;
using testing_support::Bgr;
using testing_support::RefusalCase;

constexpr Bgr kWhite{255, 255, 255};
constexpr Bgr kBlack{0, 0, 0};

Bgr Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {b, g, r};
}

// A BMP file field by field, with the pixel data as stored.
struct Layout {
    std::uint32_t infoSize = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 8;
    std::uint32_t compression = 0;
    std::uint32_t colourUsed = 0;
    std::vector<std::uint32_t> masks;   // in the header from 52 bytes on, else right after it
    std::vector<std::uint8_t> palette;  // entries as stored (4 bytes, or 3 for OS/2 1.x)
    std::vector<std::uint8_t> pixels;
};

void Put16(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v) {
    image::WriteLe16(f.data() + at, static_cast<std::uint16_t>(v));
}
void Put32(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v) {
    image::WriteLe32(f.data() + at, v);
}

std::vector<std::uint8_t> Build(const Layout& l) {
    std::vector<std::uint8_t> f(14 + std::max<std::uint32_t>(l.infoSize, 40));
    f[0] = 'B';
    f[1] = 'M';
    Put32(f, 14, l.infoSize);
    if (l.infoSize < 40) f.resize(14 + l.infoSize);  // a shorter header keeps what fits
    if (l.infoSize == 12) {
        Put16(f, 18, static_cast<std::uint32_t>(l.width));
        Put16(f, 20, static_cast<std::uint32_t>(l.height));
        Put16(f, 22, l.planes);
        Put16(f, 24, l.bitCount);
    } else {
        Put32(f, 18, static_cast<std::uint32_t>(l.width));
        Put32(f, 22, static_cast<std::uint32_t>(l.height));
        Put16(f, 26, l.planes);
        Put16(f, 28, l.bitCount);
        Put32(f, 30, l.compression);
        Put32(f, 34, static_cast<std::uint32_t>(l.pixels.size()));
        Put32(f, 46, l.colourUsed);
        for (std::size_t i = 0; i < l.masks.size(); ++i) {
            if (l.infoSize >= 52) {
                Put32(f, 54 + 4 * i, l.masks[i]);
            } else {
                f.resize(f.size() + 4);
                Put32(f, f.size() - 4, l.masks[i]);
            }
        }
    }
    f.insert(f.end(), l.palette.begin(), l.palette.end());
    Put32(f, 10, static_cast<std::uint32_t>(f.size()));
    f.insert(f.end(), l.pixels.begin(), l.pixels.end());
    Put32(f, 2, static_cast<std::uint32_t>(f.size()));
    return f;
}

// Blue, green, red, reserved per entry: 0 black, 1 white, 2 red, 3 green, 4 blue.
const std::vector<std::uint8_t> kPalette = {0,   0, 0, 0,   255, 255, 255, 0, 0, 0,
                                            255, 0, 0, 255, 0,   0,   255, 0, 0, 0};
const Bgr kRed = Rgb(255, 0, 0), kGreen = Rgb(0, 255, 0), kBlue = Rgb(0, 0, 255);

Layout Palette(std::int32_t w, std::int32_t h, std::uint16_t bits, std::vector<std::uint8_t> pixels,
               std::uint32_t compression = 0) {
    Layout l;
    l.width = w;
    l.height = h;
    l.bitCount = bits;
    l.compression = compression;
    l.colourUsed = 5;
    l.palette = kPalette;
    l.pixels = std::move(pixels);
    return l;
}

Layout Masked(std::int32_t w, std::int32_t h, std::uint16_t bits, std::vector<std::uint8_t> pixels,
              std::vector<std::uint32_t> masks = {}, std::uint32_t infoSize = 40) {
    Layout l;
    l.infoSize = infoSize;
    l.width = w;
    l.height = h;
    l.bitCount = bits;
    l.compression = masks.empty() ? 0 : 3;
    l.masks = std::move(masks);
    l.pixels = std::move(pixels);
    return l;
}

template <typename F>
Layout With(Layout l, F edit) {
    edit(l);
    return l;
}

struct VariantCase {
    const char* name;
    Layout layout;
    int width, height;
    std::vector<Bgr> expected;  // top-down raster order
};

std::vector<VariantCase> Cases() {
    const auto os2Palette = std::vector<std::uint8_t>{0, 0, 0, 255, 255, 255, 0, 0, 255};
    return {
        // Bottom-up: the first stored row is the bottom line. 11 wide leaves 5 bits unused.
        {"OneBitOddWidth",
         Palette(11, 2, 1, {0b10110000, 0b00100000, 0, 0, 0b11111111, 0b11100000, 0, 0}),
         11,
         2,
         {kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite,
          kWhite, kBlack, kWhite, kWhite, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kWhite}},
        {"FourBit", Palette(3, 1, 4, {0x23, 0x40, 0, 0}), 3, 1, {kRed, kGreen, kBlue}},
        {"EightBit",
         Palette(3, 2, 8, {4, 3, 2, 0, 1, 0, 4, 0}),
         3,
         2,
         {kWhite, kBlack, kBlue, kBlue, kGreen, kRed}},
        {"EightBitTopDown",
         Palette(3, -2, 8, {4, 3, 2, 0, 1, 0, 4, 0}),
         3,
         2,
         {kBlue, kGreen, kRed, kWhite, kBlack, kBlue}},
        // No pixels: a picture of none is read, not taken for one of negative width.
        {"EightBitZeroWide", Palette(0, 2, 8, {}), 0, 2, {}},
        // Plain 24-bit rows have never had their plane count checked; top-down ones neither.
        {"TwentyFourBitTwoPlanesBottomUp",
         With(Masked(1, 2, 24, {1, 2, 3, 0, 4, 5, 6, 0}), [](Layout& l) { l.planes = 2; }),
         1,
         2,
         {{4, 5, 6}, {1, 2, 3}}},
        {"TwentyFourBitTwoPlanesTopDown",
         With(Masked(1, -2, 24, {1, 2, 3, 0, 4, 5, 6, 0}), [](Layout& l) { l.planes = 2; }),
         1,
         2,
         {{1, 2, 3}, {4, 5, 6}}},
        {"TwentyFourBitTopDown",
         Masked(1, -2, 24, {1, 2, 3, 0, 4, 5, 6, 0}),
         1,
         2,
         {{1, 2, 3}, {4, 5, 6}}},
        // RLE8, bottom line first: a run of 2, an absolute run of 3 (padded to a 16-bit
        // boundary), end of line; a delta one right and one up; a run of 1; end of bitmap. What
        // the codes skip takes colour 0.
        {"Rle8Escapes",
         Palette(5, 3, 8, {2, 2, 0, 3, 3, 4, 1, 0, 0, 0, 0, 2, 1, 1, 1, 2, 0, 1}, 1),
         5,
         3,
         {kBlack, kRed, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kBlack, kRed, kRed,
          kGreen, kBlue, kWhite}},
        // RLE4: a run alternates its two nibbles; an absolute run of 3 nibbles takes 2 bytes,
        // padded to 4.
        {"Rle4Escapes",
         Palette(5, 2, 4, {5, 0x23, 0, 0, 0, 3, 0x41, 0x20, 0, 0, 0, 1}, 2),
         5,
         2,
         {kBlue, kWhite, kRed, kBlack, kBlack, kRed, kGreen, kRed, kGreen, kRed}},
        // Absolute runs of 6 nibbles (3 bytes and a fill byte) and of 3 (2 bytes, no fill, and
        // its last nibble no pixel), each followed by codes that a wrong count would misread.
        {"Rle4AbsoluteFill",
         Palette(6, 2, 4, {0, 6, 0x12, 0x34, 0x01, 0, 0, 0, 0, 3, 0x43, 0x20, 3, 0x11, 0, 1}, 2),
         6,
         2,
         {kBlue, kGreen, kRed, kWhite, kWhite, kWhite, kWhite, kRed, kGreen, kBlue, kBlack,
          kWhite}},
        // 16 bits without masks: 5-5-5, each channel v × 255 / 31 rounded (3 is 24.7: 25).
        {"SixteenBit555",
         Masked(3, 1, 16, {0x00, 0x7C, 0xE0, 0x03, 0x03, 0x00, 0, 0}),
         3,
         1,
         {kRed, kGreen, Rgb(0, 0, 25)}},
        // 6-bit green 61 is 246.9: 247.
        {"SixteenBit565",
         Masked(2, 1, 16, {0x00, 0xF8, 0xA0, 0x07}, {0xF800, 0x07E0, 0x001F}),
         2,
         1,
         {kRed, Rgb(0, 247, 0)}},
        // A V5 header's alpha mask (4-4-4-4): alpha 8 of 15 over white.
        {"SixteenBitAlpha",
         Masked(1, 1, 16, {0x00, 0x8F, 0, 0}, {0x0F00, 0x00F0, 0x000F, 0xF000}, 124),
         1,
         1,
         {Rgb(255, 119, 119)}},
        // 32 bits BI_RGB: the fourth byte is not alpha.
        {"ThirtyTwoBitRgb",
         Masked(2, 1, 32, {1, 2, 3, 0, 4, 5, 6, 99}),
         2,
         1,
         {{1, 2, 3}, {4, 5, 6}}},
        {"ThirtyTwoBitMasksAlpha",
         Masked(2, 1, 32, {0, 0, 255, 128, 10, 20, 30, 255}, {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
                124),
         2,
         1,
         {Rgb(255, 127, 127), {10, 20, 30}}},
        // Masks after a 40-byte header, in another order and 10 bits wide.
        {"ThirtyTwoBitTenBitMasks",
         Masked(1, 1, 32, {0xFF, 0x03, 0, 0}, {0x3FF00000, 0x000FFC00, 0x000003FF}),
         1,
         1,
         {Rgb(0, 0, 255)}},
        {"V4Header",
         With(Palette(2, 1, 8, {2, 3, 0, 0}), [](Layout& l) { l.infoSize = 108; }),
         2,
         1,
         {kRed, kGreen}},
        // OS/2 1.x: 16-bit sizes and 3-byte colour entries.
        {"Os2OneBit",
         With(Palette(3, 1, 1, {0b01000000, 0, 0, 0}),
              [&](Layout& l) {
                  l.infoSize = 12;
                  l.palette = {0, 0, 0, 255, 255, 255};
              }),
         3,
         1,
         {kBlack, kWhite, kBlack}},
        {"Os2EightBitShortTable",
         With(Palette(2, 1, 8, {2, 1, 0, 0}),
              [&](Layout& l) {
                  l.infoSize = 12;
                  l.palette = os2Palette;
                  l.palette.resize(256 * 3);
              }),
         2,
         1,
         {kRed, kWhite}},
        {"Os2TwentyFourBit",
         With(Masked(1, 1, 24, {7, 8, 9, 0}), [](Layout& l) { l.infoSize = 12; }),
         1,
         1,
         {{7, 8, 9}}},
        {"Os2SixtyFourByteHeader",
         With(Palette(2, 1, 8, {1, 4, 0, 0}), [](Layout& l) { l.infoSize = 64; }),
         2,
         1,
         {kWhite, kBlue}},
    };
}

class BmpVariantTest : public testing::TestWithParam<VariantCase> {};

TEST_P(BmpVariantTest, GivesTheColours) {
    const VariantCase& c = GetParam();
    const auto read = testing_support::ReadPicture(Build(c.layout));
    ASSERT_EQ(read.error.kind, LoadFailure::kNone) << read.error.message;
    EXPECT_EQ(read.work.width, c.width);
    EXPECT_EQ(read.work.height, c.height);
    EXPECT_EQ(testing_support::Pixels(read.work), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, BmpVariantTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<VariantCase>& info) {
                             return std::string(info.param.name);
                         });

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

std::vector<RefusalCase> Refusals() {
    const Layout eight = Palette(2, 2, 8, {0, 1, 0, 0, 1, 0, 0, 0});
    return {
        {"TwoPlanes", Build(With(eight, [](Layout& l) { l.planes = 2; })),
         LoadFailure::kUnsupported, "BMP: 2 planes"},
        {"TwoPlanesThirtyTwoBit",
         Build(With(Masked(1, -1, 32, {1, 2, 3, 0}), [](Layout& l) { l.planes = 2; })),
         LoadFailure::kUnsupported, "BMP: 2 planes"},
        {"MaskWithAGap", Build(Masked(1, 1, 16, {0, 0, 0, 0}, {0xF00F, 0x00F0, 0x0F00})),
         LoadFailure::kUnsupported, "not contiguous or overlap (0000F00F"},
        {"MasksOverlap", Build(Masked(1, 1, 32, {0, 0, 0, 0}, {0xFF00, 0x0FF0, 0x000F})),
         LoadFailure::kUnsupported, "not contiguous or overlap"},
        {"SixteenBitMaskPastSixteenBits",
         Build(Masked(1, 1, 16, {0, 0, 0, 0}, {0x1F0000, 0x07E0, 0x001F})),
         LoadFailure::kUnsupported, "not contiguous or overlap"},
        {"TopDownRle", Build(Palette(2, -1, 8, {2, 1, 0, 1}, 1)), LoadFailure::kUnsupported,
         "top-down rows cannot be RLE"},
        {"Rle8AtFourBits", Build(Palette(2, 1, 4, {2, 1, 0, 1}, 1)), LoadFailure::kUnsupported,
         "BMP: compression 1 (RLE8) does not go with 4 bits per pixel"},
        {"JpegInside", Build(Palette(2, 1, 8, {0, 0, 0, 0}, 4)), LoadFailure::kUnsupported,
         "(JPEG inside) is not read"},
        {"TwoBits", Build(Palette(2, 1, 2, {0, 0, 0, 0})), LoadFailure::kUnsupported,
         "BMP: 2 bits per pixel"},
        {"IndexBeyondTable", Build(Palette(2, 1, 8, {1, 5, 0, 0})), LoadFailure::kCorrupt,
         "BMP: colour index 5 beyond the 5-entry colour table"},
        {"RleIndexBeyondTable", Build(Palette(2, 1, 8, {2, 9, 0, 1}, 1)), LoadFailure::kCorrupt,
         "colour index 9"},
        {"RleEndsEarly", Build(Palette(2, 2, 8, {2, 1, 0, 0, 1}, 1)), LoadFailure::kTruncated,
         "BMP: the RLE data ends early"},
        {"RowsShort", Cut(Build(eight), Build(eight).size() - 1), LoadFailure::kTruncated,
         "pixel rows are short"},
        {"ColourTableShort", Cut(Build(eight), 54 + 10), LoadFailure::kTruncated,
         "colour table is short (10 of 20 bytes)"},
        {"Os2ShortHeader", Build(With(eight, [](Layout& l) { l.infoSize = 16; })),
         LoadFailure::kUnsupported, "16 bytes"},
        {"Os2Huffman",
         Build(With(Palette(8, 1, 1, {0, 0, 0, 0}, 3), [](Layout& l) { l.infoSize = 64; })),
         LoadFailure::kUnsupported, "OS/2 Huffman 1D"},
        {"NegativeWidth", Build(Palette(-2, 1, 8, {0, 0, 0, 0})), LoadFailure::kUnsupported,
         "negative width (-2)"},
        // 900 million pixels from 4 bytes of codes: refused before allocating.
        {"RleBomb", Build(Palette(30000, 30000, 8, {0, 1, 0, 0}, 1)), LoadFailure::kTruncated,
         "BMP: header claims 30000 x 30000 pixels, more than a 4-byte file may hold (at most 1024 "
         "pixels a byte)"},
        {"Over4GiB", Build(Palette(100000, 100000, 8, {0, 1}, 1)), LoadFailure::kTooLarge,
         "BMP: header claims 100000 x 100000 pixels, more than 4 GiB"},
    };
}

class BmpVariantRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(BmpVariantRefusalTest, GivesTheReasonAndNoPicture) {
    testing_support::ExpectRefusal(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Files, BmpVariantRefusalTest, testing::ValuesIn(Refusals()),
                         testing_support::RefusalName);

}  // namespace
