// PBM, PGM and PPM, plain and raw, every maxval, and the Netpbm files that must be refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ReadBack.h"
#include "tests/support/RefusalCase.h"

namespace {

using image::LoadFailure;
using testing_support::Bgr;
using testing_support::RefusalCase;

constexpr Bgr kWhite{255, 255, 255};
constexpr Bgr kBlack{0, 0, 0};

Bgr G(std::uint8_t v) {
    return {v, v, v};
}
Bgr Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return {b, g, r};
}

std::vector<std::uint8_t> Bytes(const std::string& header, std::vector<std::uint8_t> raster = {}) {
    std::vector<std::uint8_t> file(header.begin(), header.end());
    file.insert(file.end(), raster.begin(), raster.end());
    return file;
}

struct NetpbmCase {
    const char* name;
    std::vector<std::uint8_t> file;
    int width, height;
    std::vector<Bgr> expected;
};

std::vector<NetpbmCase> Cases() {
    return {
        // Plain bits may run together; comments may stand anywhere a separator may.
        {"PlainBitmap",
         Bytes("P1\n# a comment\n3 2\n1 0 1\n011"),
         3,
         2,
         {kBlack, kWhite, kBlack, kWhite, kBlack, kBlack}},
        // 11 wide: each row is two bytes, the last five bits unused.
        {"RawBitmapOddWidth",
         Bytes("P4 11 2\n", {0b10110000, 0b00111111, 0b01000000, 0b00100000}),
         11,
         2,
         {kBlack, kWhite, kBlack, kBlack, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kBlack,
          kWhite, kBlack, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kBlack}},
        // maxval 15: v × 255 / 15 to the nearest.
        {"PlainGrayMaxval15", Bytes("P2\n3 1\n15\n0 7 15\n"), 3, 1, {G(0), G(119), G(255)}},
        {"PlainGrayMaxval1", Bytes("P2 2 1 1 0 1"), 2, 1, {G(0), G(255)}},
        {"RawGray", Bytes("P5\n3 1\n255\n", {0, 128, 255}), 3, 1, {G(0), G(128), G(255)}},
        // Two bytes a sample, big-endian, rounded: 129 / 257 is nearer 1 than 0.
        {"RawGray16",
         Bytes("P5 4 1 65535\n", {0, 128, 0, 129, 0x80, 0x80, 0xFF, 0xFF}),
         4,
         1,
         {G(0), G(1), G(128), G(255)}},
        {"RawGrayMaxval1000",
         Bytes("P5 2 1 1000\n", {0x01, 0xF4, 0x03, 0xE8}),
         2,
         1,
         {G(128), G(255)}},
        {"PlainPixmap",
         Bytes("P3\n2 1\n255\n1 2 3  250 251 252\n"),
         2,
         1,
         {Rgb(1, 2, 3), Rgb(250, 251, 252)}},
        {"PlainPixmapMaxval1000", Bytes("P3 1 1 1000 1000 0 500"), 1, 1, {Rgb(255, 0, 128)}},
        {"RawPixmap",
         Bytes("P6 2 1 255\n", {1, 2, 3, 40, 50, 60}),
         2,
         1,
         {Rgb(1, 2, 3), Rgb(40, 50, 60)}},
        {"RawPixmap16",
         Bytes("P6 1 1 65535\n", {0xFF, 0xFF, 0, 129, 0x7F, 0xFF}),
         1,
         1,
         {Rgb(255, 1, 127)}},
        // The single whitespace byte after maxval ends the header, even when the raster starts
        // with a byte that looks like whitespace.
        {"RasterStartsWithNewlineByte", Bytes("P5 2 1 255\n", {'\n', ' '}), 2, 1, {G(10), G(32)}},
        {"CommentInHeader", Bytes("P6 1#x\n 1 255\n", {9, 8, 7}), 1, 1, {Rgb(9, 8, 7)}},
        // Nothing to read, so nothing the width's size is made for.
        {"WideButEmpty", Bytes("P5 2000000000 0 65535\n"), 2000000000, 0, {}},
        {"TrailingPictureIgnored", Bytes("P5 1 1 255\n", {5, 'P', '5'}), 1, 1, {G(5)}},
    };
}

class NetpbmReadTest : public testing::TestWithParam<NetpbmCase> {};

TEST_P(NetpbmReadTest, GivesTheScaledSamples) {
    const NetpbmCase& c = GetParam();
    const auto read = testing_support::ReadPicture(c.file);
    ASSERT_EQ(read.error.kind, LoadFailure::kNone) << read.error.message;
    EXPECT_EQ(read.work.width, c.width);
    EXPECT_EQ(read.work.height, c.height);
    EXPECT_EQ(testing_support::Pixels(read.work), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Files, NetpbmReadTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<NetpbmCase>& info) {
                             return std::string(info.param.name);
                         });

std::vector<RefusalCase> Refusals() {
    return {
        {"SampleAboveMaxval", Bytes("P2 2 1 15 3 16"), LoadFailure::kCorrupt,
         "PGM: sample 16 above maxval 15"},
        {"RawSampleAboveMaxval", Bytes("P6 1 1 100\n", {1, 101, 3}), LoadFailure::kCorrupt,
         "PPM: sample 101 above maxval 100"},
        {"MaxvalZero", Bytes("P5 1 1 0\n", {0}), LoadFailure::kCorrupt, "maxval 0 outside"},
        {"MaxvalTooLarge", Bytes("P5 1 1 65536\n", {0, 0}), LoadFailure::kCorrupt,
         "maxval 65536 outside"},
        {"HeaderNotANumber", Bytes("P6 x 1 255\n"), LoadFailure::kCorrupt,
         "PPM: expected a number for the width"},
        {"HeaderEnds", Bytes("P3 2"), LoadFailure::kTruncated, "PPM: the file ends early"},
        {"BadBit", Bytes("P1 2 1 0 2"), LoadFailure::kCorrupt, "PBM: expected 0 or 1"},
        {"PlainRasterEnds", Bytes("P2 3 1 255 1  2    "), LoadFailure::kTruncated,
         "PGM: the file ends early"},
        // Both checked before a byte of rows is allocated.
        {"RawRasterShort", Bytes("P6 30000 30000 255\n", {1, 2, 3}), LoadFailure::kTruncated,
         "PPM: 30000 x 30000 pixels need 2700000000 bytes, the file has 3 after the header"},
        {"PlainRasterShort", Bytes("P1 30000 30000 0101"), LoadFailure::kTruncated,
         "PBM: 30000 x 30000 pixels need 900000000 bytes"},
        {"Over4GiB", Bytes("P4 100000 100000\n"), LoadFailure::kTooLarge,
         "PBM: header claims 100000 x 100000 pixels, more than 4 GiB"},
        {"HugeNumber", Bytes("P5 99999999999 1 255\n"), LoadFailure::kCorrupt,
         "the width is too large"},
    };
}

class NetpbmRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(NetpbmRefusalTest, GivesTheReasonAndNoPicture) {
    testing_support::ExpectRefusal(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Files, NetpbmRefusalTest, testing::ValuesIn(Refusals()),
                         testing_support::RefusalName);

}  // namespace
