// PNG pictures of every colour type and depth, and the PNG files that must be refused.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/BmpBuilder.h"
#include "tests/support/PngBuilder.h"
#include "tests/support/ReadBack.h"
#include "tests/support/RefusalCase.h"

namespace {

using image::LoadFailure;
using testing_support::Bgr;
using testing_support::BuildPng;
using testing_support::PngLayout;
using testing_support::RefusalCase;

constexpr Bgr kWhite{255, 255, 255};
constexpr Bgr kBlack{0, 0, 0};

Bgr G(std::uint8_t v) {
    return {v, v, v};
}
// Takes the channels in PNG's order, red first, and returns them blue first, so the expected
// colours below read like the samples beside them.
Bgr Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {b, g, r};
}

// Samples are given one to an element in raster order at the picture's own depth, also where the
// file packs several into a byte. The fields not set here keep their defaults, and the helpers
// below fill them in.
PngLayout Layout(std::uint32_t w, std::uint32_t h, int type, int depth,
                 std::vector<std::uint16_t> samples) {
    PngLayout l;
    l.width = w;
    l.height = h;
    l.colourType = type;
    l.bitDepth = depth;
    l.samples = std::move(samples);
    return l;
}

// Takes the layout by value and returns it, as the next two helpers do, so that calls nest into
// one expression in the table. The palette is a flat run of red, green and blue bytes; alpha may
// have fewer entries than the palette.
PngLayout WithPalette(PngLayout l, std::vector<std::uint8_t> palette,
                      std::vector<std::uint8_t> alpha = {}) {
    l.palette = std::move(palette);
    l.paletteAlpha = std::move(alpha);
    return l;
}

// The key is one sample for a gray picture and three for RGB, at the picture's own depth.
PngLayout Transparent(PngLayout l, std::vector<std::uint16_t> colour) {
    l.transparent = std::move(colour);
    return l;
}

// Only sets the flag. The samples stay in raster order, which is why the interlaced and plain RGBA
// cases can share one list of expected pixels.
PngLayout Interlaced(PngLayout l) {
    l.interlaced = true;
    return l;
}

// A 9 x 9 picture (every Adam7 pass holds pixels, and the last ones are partial) whose pixels
// all differ.
std::vector<std::uint16_t> Ramp(int channels, std::uint16_t scale = 1) {
    std::vector<std::uint16_t> s;
    // 3 and 256 have no common factor, so a value returns only after 256 samples. A scale of 257
    // turns a byte v into the 16-bit sample that reduces to exactly v (255 becomes 65535), so the
    // 16-bit ramp has the same expected pixels as the 8-bit one.
    for (int i = 0; i < 81 * channels; ++i)
        s.push_back(static_cast<std::uint16_t>(i * 3 % 256 * scale));
    return s;
}
std::vector<Bgr> RampPixels(bool alpha) {
    std::vector<Bgr> p;
    const int c = alpha ? 4 : 3;
    for (int i = 0; i < 81; ++i) {
        // Sample k of pixel i, worked out by the formula Ramp uses rather than read from its
        // result.
        auto v = [&](int k) { return static_cast<std::uint32_t>((i * c + k) * 3 % 256); };
        auto over = [&](std::uint32_t x) {
            // Lays the sample over white, with 127 added to round to nearest. The first RGBA pixel
            // has red 0 and alpha 9: (0 + 255 * 246 + 127) / 255 = 246.
            return static_cast<std::uint8_t>(alpha ? (x * v(3) + 255 * (255 - v(3)) + 127) / 255
                                                   : x);
        };
        p.push_back({over(v(2)), over(v(1)), over(v(0))});
    }
    return p;
}

// One picture and the pixels it must give. The name becomes the test's name and part of a seed
// file's name, so it must be unique and hold only letters, digits and underscores.
struct PngCase {
    const char* name;
    PngLayout layout;
    std::vector<Bgr> expected;  // raster order
};

// The expected colours are worked out by hand. In Rgba8, alpha 51 is a fifth, so red 200 gives 40
// + 204 = 244. In Gray16Key, 1000 and 1001 would both reduce to 4, yet only 1000 is keyed out, so
// the key must be compared at 16 bits. InterlacedGray1 is so small that the Adam7 passes starting
// at column 4 and at row 4 hold no pixels.
std::vector<PngCase> Cases() {
    // Four entries: 0 is red, 1 green, 2 blue and 3 the dark 10, 20, 30.
    const std::vector<std::uint8_t> palette = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
    return {
        // Odd widths leave bits unused at the end of each packed row.
        {"Gray1",
         Layout(11, 1, PNG_COLOR_TYPE_GRAY, 1, {1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 1}),
         {kWhite, kBlack, kBlack, kWhite, kWhite, kWhite, kBlack, kWhite, kBlack, kBlack, kWhite}},
        {"Gray2",
         Layout(5, 1, PNG_COLOR_TYPE_GRAY, 2, {0, 1, 2, 3, 1}),
         {G(0), G(85), G(170), G(255), G(85)}},
        {"Gray4", Layout(3, 1, PNG_COLOR_TYPE_GRAY, 4, {0, 7, 15}), {G(0), G(119), G(255)}},
        {"Gray8",
         Layout(3, 2, PNG_COLOR_TYPE_GRAY, 8, {0, 1, 2, 253, 254, 255}),
         {G(0), G(1), G(2), G(253), G(254), G(255)}},
        // Rounded, not the high byte: 129 / 257 is nearer 1 than 0, 32896 nearer 128 than 127.
        {"Gray16Rounded",
         Layout(5, 1, PNG_COLOR_TYPE_GRAY, 16, {128, 129, 32767, 32896, 65535}),
         {G(0), G(1), G(127), G(128), G(255)}},
        {"GrayAlpha8",
         Layout(3, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0, 0, 0, 128, 0, 255}),
         {kWhite, G(127), kBlack}},
        {"GrayAlpha16",
         Layout(2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0, 32896, 65535, 0}),
         {G(127), kWhite}},
        {"Rgb8",
         Layout(3, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 40, 50, 60, 255, 0, 128}),
         {Rgb(1, 2, 3), Rgb(40, 50, 60), Rgb(255, 0, 128)}},
        {"Rgb16",
         Layout(2, 1, PNG_COLOR_TYPE_RGB, 16, {65535, 129, 257 * 7, 0, 65535, 32896}),
         {Rgb(255, 1, 7), Rgb(0, 255, 128)}},
        {"Rgba8",
         Layout(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {200, 100, 0, 51, 10, 20, 30, 255}),
         {Rgb(244, 224, 204), Rgb(10, 20, 30)}},
        {"Rgba16",
         Layout(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0, 65535, 0, 32896}),
         {Rgb(127, 255, 127)}},
        {"Palette1",
         WithPalette(Layout(3, 1, PNG_COLOR_TYPE_PALETTE, 1, {1, 0, 1}), {255, 0, 0, 0, 255, 0}),
         {Rgb(0, 255, 0), Rgb(255, 0, 0), Rgb(0, 255, 0)}},
        {"Palette2",
         WithPalette(Layout(5, 1, PNG_COLOR_TYPE_PALETTE, 2, {3, 2, 1, 0, 3}), palette),
         {Rgb(10, 20, 30), Rgb(0, 0, 255), Rgb(0, 255, 0), Rgb(255, 0, 0), Rgb(10, 20, 30)}},
        {"Palette4",
         WithPalette(Layout(3, 1, PNG_COLOR_TYPE_PALETTE, 4, {2, 3, 0}), palette),
         {Rgb(0, 0, 255), Rgb(10, 20, 30), Rgb(255, 0, 0)}},
        {"Palette8",
         WithPalette(Layout(2, 2, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 3}), palette),
         {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(10, 20, 30)}},
        // tRNS: one alpha per palette entry (the missing ones opaque), or one colour keyed out.
        {"PaletteAlpha",
         WithPalette(Layout(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 3}), palette, {0, 128}),
         {kWhite, Rgb(127, 255, 127), Rgb(10, 20, 30)}},
        {"GrayKey",
         Transparent(Layout(3, 1, PNG_COLOR_TYPE_GRAY, 8, {5, 6, 5}), {5}),
         {kWhite, G(6), kWhite}},
        {"Gray16Key",
         Transparent(Layout(2, 1, PNG_COLOR_TYPE_GRAY, 16, {1000, 1001}), {1000}),
         {kWhite, G(4)}},
        {"RgbKey",
         Transparent(Layout(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 1, 2, 4}), {1, 2, 3}),
         {kWhite, Rgb(1, 2, 4)}},
        {"InterlacedRgb", Interlaced(Layout(9, 9, PNG_COLOR_TYPE_RGB, 8, Ramp(3))),
         RampPixels(false)},
        {"InterlacedRgb16", Interlaced(Layout(9, 9, PNG_COLOR_TYPE_RGB, 16, Ramp(3, 257))),
         RampPixels(false)},
        {"InterlacedRgba", Interlaced(Layout(9, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8, Ramp(4))),
         RampPixels(true)},
        {"NotInterlacedRgba", Layout(9, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8, Ramp(4)), RampPixels(true)},
        {"InterlacedGray1",
         Interlaced(Layout(3, 3, PNG_COLOR_TYPE_GRAY, 1, {1, 0, 1, 0, 1, 0, 0, 0, 1})),
         {kWhite, kBlack, kWhite, kBlack, kWhite, kBlack, kBlack, kBlack, kWhite}},
    };
}

class PngReadTest : public testing::TestWithParam<PngCase> {};

TEST_P(PngReadTest, GivesTheColoursOverWhite) {
    const PngCase& c = GetParam();
    const auto read = testing_support::ReadPicture(BuildPng(c.layout));
    // Stops here on a refusal and shows the reader's message, as the comparisons below would say
    // nothing useful without a picture.
    ASSERT_EQ(read.error.kind, LoadFailure::kNone) << read.error.message;
    EXPECT_EQ(read.work.width, static_cast<int>(c.layout.width));
    EXPECT_EQ(read.work.height, static_cast<int>(c.layout.height));
    EXPECT_EQ(testing_support::Pixels(read.work), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PngReadTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<PngCase>& info) {
                             return std::string(info.param.name);
                         });

// A picture big enough that its IDAT spans more than one buffer of input.
std::vector<std::uint8_t> Noise() {
    std::vector<std::uint16_t> samples;
    std::uint32_t x = 1;
    for (int i = 0; i < 64 * 64 * 3; ++i) {
        // A linear congruential generator: the unsigned product wraps at 32 bits by design. It
        // starts from a fixed value, so the file is the same in every run.
        x = x * 1103515245 + 12345;
        // Takes the top byte, because the low bits of such a generator repeat after a few steps
        // and would let deflate shrink the picture.
        samples.push_back(static_cast<std::uint16_t>(x >> 24));
    }
    return BuildPng(Layout(64, 64, PNG_COLOR_TYPE_RGB, 8, samples));
}

// Keeps the first size bytes. With 8, only the PNG signature is left.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

std::vector<std::uint8_t> Flip(std::vector<std::uint8_t> bytes, std::size_t at) {
    // XOR with a value other than zero always changes the byte, so the damage is certain whatever
    // stood there.
    bytes[at] ^= 0x55;
    return bytes;
}

// The IDAT of a picture 4 rows high under an IHDR that claims 8.
std::vector<std::uint8_t> ShortOfRows() {
    // Eight samples fill 2 x 4 pixels; the header is then changed to 2 x 8, so the data ends after
    // half the rows it claims.
    return testing_support::PatchPngSize(
        BuildPng(Layout(2, 4, PNG_COLOR_TYPE_GRAY, 8, {1, 2, 3, 4, 5, 6, 7, 8})), 2, 8);
}

std::vector<RefusalCase> Refusals() {
    const auto noise = Noise();
    const auto small = BuildPng(Layout(2, 2, PNG_COLOR_TYPE_GRAY, 8, {1, 2, 3, 4}));
    // The size cases change only what the header of the small picture claims. 100000 x 100000
    // pixels pass 4 GiB even at one byte each, and 0x80000000 is one more than the greatest width
    // PNG allows. 30000 x 30000 at three bytes is 2.7 GB, under the 4 GiB limit, so that file has
    // to be refused for its short data instead.
    return {
        {"SignatureOnly", Cut(noise, 8), LoadFailure::kTruncated, "PNG: the file ends early"},
        {"CutInIdat", Cut(noise, noise.size() / 2), LoadFailure::kTruncated, "ends early"},
        {"DamagedIdat", Flip(noise, noise.size() / 2), LoadFailure::kCorrupt, "PNG: "},
        {"DamagedSignature", Flip(noise, 5), LoadFailure::kCorrupt, "PNG: "},
        {"ShortOfRows", ShortOfRows(), LoadFailure::kCorrupt, "PNG: "},
        {"Over4GiB", testing_support::PatchPngSize(small, 100000, 100000), LoadFailure::kTooLarge,
         "PNG: IHDR claims 100000 x 100000 pixels, more than 4 GiB"},
        {"WiderThanInt32", testing_support::PatchPngSize(small, 0x80000000u, 1),
         LoadFailure::kCorrupt, "PNG: "},
        // 2.7 GB of rows cannot come out of 70 bytes of deflate: refused before allocating.
        {"Bomb", testing_support::PatchPngSize(small, 30000, 30000), LoadFailure::kTruncated,
         "PNG: IHDR claims 30000 x 30000 pixels, more than a"},
    };
}

class PngRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(PngRefusalTest, GivesTheReasonAndNoPicture) {
    testing_support::ExpectRefusal(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Files, PngRefusalTest, testing::ValuesIn(Refusals()),
                         testing_support::RefusalName);

// Not a check: with QUENBY_PNG_SEEDS=DIR, writes every file above into DIR, as the fuzz target's
// seeds (fuzz/corpus-png/test-*.png). libpng refuses nearly every random mutation on its CRC, so
// the fuzzer needs files of every layout to start from.
TEST(PngSeeds, WritesEveryFileOfTheTablesIntoTheFolderAsked) {
    const char* folder = std::getenv("QUENBY_PNG_SEEDS");
    // GTEST_SKIP returns from the test, so folder is not null from here on.
    if (folder == nullptr) GTEST_SKIP() << "QUENBY_PNG_SEEDS names no folder";
    // The fuzz runs read at most 2 KiB of a file: a longer one would start as another cut one.
    const auto write = [prefix = std::string(folder) + "/test-"](
                           const std::string& name, const std::vector<std::uint8_t>& file) {
        // This leaves out the damaged noise pictures and the half one, as noise hardly compresses
        // and its 12288 sample bytes stay far above the limit. SignatureOnly, at 8 bytes, is
        // written.
        if (file.size() <= 2048) testing_support::WriteFile(prefix + name + ".png", file);
    };
    // Both tables write under the same prefix, so a name used in both would overwrite the first
    // file.
    for (const PngCase& c : Cases()) write(c.name, BuildPng(c.layout));
    for (const RefusalCase& c : Refusals()) write(c.name, c.file);
}

}  // namespace
