// JPEG pictures in every common coding, against the library's own plain decoding, and the JPEG
// files that must be refused.
#include <gtest/gtest.h>

#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/JpegBuilder.h"
#include "tests/support/ReadBack.h"
#include "tests/support/RefusalCase.h"

namespace {

using image::LoadFailure;
using testing_support::BuildJpeg;
using testing_support::JpegLayout;
using testing_support::RefusalCase;
using testing_support::WorkImage;

// libjpeg with its defaults, straight into RGB rows: what the entry point must give, as a work
// image.
WorkImage LibraryDecoding(const std::vector<std::uint8_t>& file) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The error manager must be in place before jpeg_create_decompress, which may already report
    // through it. The standard one ends the process on a fatal error, so this helper suits only
    // files that libjpeg can decode.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&cinfo);
    // The library reads straight from the vector's memory, so file has to outlive the decoding.
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    // This belongs between the two calls around it: jpeg_read_header sets the default colour space
    // and jpeg_start_decompress fixes the conversion. Asking for RGB also gives gray files three
    // equal channels, so one row layout fits every case.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    WorkImage out;
    // The output size is settled by jpeg_start_decompress, so it is read only now.
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    out.bytes.resize(std::size_t{3} * out.width * out.height);
    std::vector<std::uint8_t> row(std::size_t{3} * out.width);
    while (cinfo.output_scanline < cinfo.output_height) {
        // jpeg_read_scanlines advances output_scanline, so the row number has to be taken before
        // the call.
        const int y = static_cast<int>(cinfo.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        // The library delivers red first while Bgr starts with blue, hence the reversed indices.
        for (int x = 0; x < out.width; ++x)
            out.Set(x, y, {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
    }
    // Finishing is valid only once every scanline has been read, which the loop ensures.
    // Destroying then frees the library's memory.
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// The name becomes part of the test's name, so it must be unique and use only letters and digits.
struct JpegCase {
    const char* name;
    JpegLayout layout;
};

class JpegReadTest : public testing::TestWithParam<JpegCase> {};

// Odd sizes leave partial blocks and partial subsampled blocks at the right and bottom.
TEST_P(JpegReadTest, GivesTheLibrarysDefaultDecoding) {
    // 37 is 4 * 8 + 5 and 19 is 2 * 8 + 3. With 2 x 2 sampling the units are 16 pixels, leaving 5
    // columns and 3 rows over.
    const WorkImage picture = testing_support::Awkward(37, 19);
    const auto file = BuildJpeg(picture, GetParam().layout);
    const auto read = testing_support::ReadPicture(file);
    ASSERT_EQ(read.error.kind, LoadFailure::kNone) << read.error.message;
    const WorkImage expected = LibraryDecoding(file);
    EXPECT_EQ(read.work.width, 37);
    EXPECT_EQ(read.work.height, 19);
    // Exact equality is right although JPEG is lossy: both sides decode the same file. A different
    // DCT method or chroma upsampling in the reader would show up here.
    EXPECT_EQ(read.work.bytes, expected.bytes);
}

// And close to the pixels encoded, so the reference above is no shared mistake.
TEST(JpegReadTest, FlatColourComesBackClose) {
    for (const bool gray : {false, true}) {
        SCOPED_TRACE(gray ? "gray" : "colour");
        const auto picture = testing_support::Uniform(21, 13, {50, 100, 200});
        JpegLayout layout;
        layout.gray = gray;
        // Subsampling loses nothing on a flat colour, as averaging equal samples changes none of
        // them, so the tolerance of 2 only has to absorb rounding and quantisation.
        layout.hSampling = layout.vSampling = 2;
        const auto read = testing_support::ReadPicture(BuildJpeg(picture, layout));
        ASSERT_EQ(read.error.kind, LoadFailure::kNone) << read.error.message;
        for (const testing_support::Bgr p : testing_support::Pixels(read.work)) {
            // Pixels are blue first, so the colour encoded has blue 50 and red 200. The gray file
            // is expected to carry the green value, 100, in all three channels.
            EXPECT_NEAR(p.b, gray ? 100 : 50, 2);
            EXPECT_NEAR(p.g, 100, 2);
            EXPECT_NEAR(p.r, gray ? 100 : 200, 2);
        }
    }
}

// h and v are the sampling factors: 2 and 1 halve the chroma horizontally, 2 and 2 in both
// directions, 1 and 2 vertically only.
JpegLayout Coding(int h, int v, bool progressive = false, bool gray = false) {
    JpegLayout l;
    l.hSampling = h;
    l.vSampling = v;
    l.progressive = progressive;
    l.gray = gray;
    l.quality = 75;
    return l;
}

INSTANTIATE_TEST_SUITE_P(
    Codings, JpegReadTest,
    testing::Values(JpegCase{"Baseline444", Coding(1, 1)}, JpegCase{"Baseline422", Coding(2, 1)},
                    JpegCase{"Baseline420", Coding(2, 2)}, JpegCase{"Baseline411", Coding(4, 1)},
                    JpegCase{"Baseline440", Coding(1, 2)},
                    JpegCase{"Progressive420", Coding(2, 2, true)},
                    JpegCase{"Progressive444", Coding(1, 1, true)},
                    JpegCase{"Gray", Coding(1, 1, false, true)},
                    JpegCase{"GrayProgressive", Coding(1, 1, true, true)}),
    [](const testing::TestParamInfo<JpegCase>& info) { return std::string(info.param.name); });

// Takes its bytes by value, so the caller's file stays whole for other cases. A size above the
// current one would append zeros instead of cutting.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// A marker in the middle of the coded data: the blocks after it would be made up.
std::vector<std::uint8_t> MarkerInScan(std::vector<std::uint8_t> bytes) {
    // Three quarters of the way in is meant to lie past the headers, inside the coded data. FF D9
    // is the end-of-image marker; the file keeps its length, so the expected reason is corruption
    // rather than truncation.
    const std::size_t at = bytes.size() * 3 / 4;
    bytes[at] = 0xFF;
    bytes[at + 1] = 0xD9;
    return bytes;
}

std::vector<RefusalCase> Refusals() {
    const WorkImage picture = testing_support::Awkward(64, 48);
    const auto baseline = BuildJpeg(picture, Coding(2, 2));
    const auto progressive = BuildJpeg(picture, Coding(2, 2, true));
    JpegLayout cmyk;
    cmyk.cmyk = true;
    // CutBeforeEndMarker drops just the two bytes of the end marker, and even that must be
    // refused. NoFrame holds only the start and end markers. At 3 bytes a pixel, 65000 x 65000
    // needs about 12.7 billion bytes, over 4 GiB, whereas 30000 x 30000 needs 2.7 billion, stays
    // below that limit and so exercises the check of the claimed size against the file's.
    return {
        {"Cmyk", BuildJpeg(picture, cmyk), LoadFailure::kUnsupported, "JPEG: CMYK picture"},
        {"CutInScan", Cut(baseline, baseline.size() / 2), LoadFailure::kTruncated,
         "JPEG: the file ends early"},
        {"CutInProgressiveScans", Cut(progressive, progressive.size() * 2 / 3),
         LoadFailure::kTruncated, "JPEG: the file ends early"},
        {"CutBeforeEndMarker", Cut(baseline, baseline.size() - 2), LoadFailure::kTruncated,
         "JPEG: the file ends early"},
        {"MarkerInScan", MarkerInScan(baseline), LoadFailure::kCorrupt, "JPEG: Corrupt JPEG data"},
        {"NoFrame", {0xFF, 0xD8, 0xFF, 0xD9}, LoadFailure::kCorrupt, "JPEG: "},
        {"Over4GiB", testing_support::PatchJpegSize(baseline, 65000, 65000), LoadFailure::kTooLarge,
         "JPEG: SOF claims 65000 x 65000 pixels, more than 4 GiB"},
        {"Bomb", testing_support::PatchJpegSize(baseline, 30000, 30000), LoadFailure::kTruncated,
         "JPEG: SOF claims 30000 x 30000 pixels, more than a"},
    };
}

class JpegRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(JpegRefusalTest, GivesTheReasonAndNoPicture) {
    testing_support::ExpectRefusal(GetParam());
}

// Refusals() runs while tests are being registered, so all its files are built even when a filter
// selects a single case.
INSTANTIATE_TEST_SUITE_P(Files, JpegRefusalTest, testing::ValuesIn(Refusals()),
                         testing_support::RefusalName);

// The library walks every block of a scan's components in every scan, however little the scan
// codes: the scans may pass over the picture 100 times in all. A scan of one chroma component
// of a 4:2:0 picture is a sixth of a pass, so that picture may have six times as many.
struct ManyScansCase {
    const char* name;
    bool gray;
    int scan;   // the scan sent again and again: the first AC scan of luma, or of blue chroma
    int times;  // how often it is sent in all
    bool read;
};

class JpegManyScansTest : public testing::TestWithParam<ManyScansCase> {};

TEST_P(JpegManyScansTest, ReadsUpToTheBoundAndRefusesBeyond) {
    const ManyScansCase& c = GetParam();
    JpegLayout layout;
    layout.gray = c.gray;
    layout.progressive = true;
    layout.repeatableScans = true;
    layout.hSampling = layout.vSampling = 2;
    const auto once = BuildJpeg(testing_support::Awkward(16, 16), layout);
    const auto read =
        testing_support::ReadPicture(testing_support::RepeatScan(once, c.scan, c.times));
    if (c.read) {
        ASSERT_EQ(read.error.kind, LoadFailure::kNone) << read.error.message;
        EXPECT_EQ(read.work.bytes, LibraryDecoding(once).bytes);
        return;
    }
    EXPECT_EQ(read.error.kind, LoadFailure::kUnsupported) << read.error.message;
    EXPECT_NE(read.error.message.find("JPEG: too many scans (the first"), std::string::npos)
        << read.error.message;
    EXPECT_FALSE(read.hasRows);
}

// Gray: the DC scan and 99 luma scans are 100 passes. Colour, 6 blocks of 16 x 16 at 4:2:0:
// the DC scan (6 blocks), the luma (4) and red chroma (1) scans and 589 blue chroma scans (589)
// are 600 blocks, 100 passes.
INSTANTIATE_TEST_SUITE_P(Scans, JpegManyScansTest,
                         testing::Values(ManyScansCase{"GrayAtTheBound", true, 1, 99, true},
                                         ManyScansCase{"GrayBeyond", true, 1, 100, false},
                                         ManyScansCase{"GrayFarBeyond", true, 1, 30000, false},
                                         ManyScansCase{"ChromaAtTheBound", false, 2, 589, true},
                                         ManyScansCase{"ChromaBeyond", false, 2, 590, false}),
                         [](const testing::TestParamInfo<ManyScansCase>& info) {
                             return info.param.name;
                         });

}  // namespace
