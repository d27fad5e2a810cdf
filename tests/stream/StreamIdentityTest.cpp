// The band paths against the whole-picture path: every method (the level-count ones at several
// counts), with and without the gray pass, over the sizes and contents the diffusion identity
// test uses and heights around the band height, in bands of several heights. Byte for byte, for
// the bands in memory (ProcessInBands) and through files (RenderFileStream), from a BMP and from
// each encoding whose reader feeds the bands its own way.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "image/BmpWriter.h"
#include "image/ColourSurvey.h"
#include "image/MyDIB.h"
#include "image/OutputFormat.h"
#include "image/PictureWriter.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/MethodColours.h"
#include "pipeline/ProcessPicture.h"
#include "pipeline/RenderRows.h"
#include "platform/MemoryFile.h"
#include "stream/BandHeight.h"
#include "stream/BandedRows.h"
#include "stream/FileStream.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/IdentityContents.h"
#include "tests/support/IndependentDecoders.h"
#include "tests/support/JpegBuilder.h"
#include "tests/support/PngBuilder.h"
#include "tests/support/TestPalette.h"
#include "tests/support/TestPictures.h"

namespace {

namespace fs = std::filesystem;
using testing_support::WorkImage;

struct Case {
    std::string name;
    pipeline::RenderSpec settings;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const pipeline::MethodInfo& m : pipeline::Methods()) {
        const std::vector<std::int32_t> counts = m.TakesLevelCount()
                                                     ? std::vector<std::int32_t>{1, 2, 7, 129, 256}
                                                     : std::vector<std::int32_t>{1};
        for (const std::int32_t n : counts)
            for (const bool gray : {false, true}) {
                Case c;
                c.name = m.function;
                if (m.TakesLevelCount()) c.name += '_' + std::to_string(n);
                if (gray) c.name += "_gray";
                c.settings.method = pipeline::FindMethod(m.code);
                c.settings.gray = gray;
                c.settings.levelCount = n;
                c.settings.palette = testing_support::PaletteFor(m);
                cases.push_back(c);
            }
    }
    return cases;
}

struct Size {
    int width, height;
};

// The diffusion identity test's sizes, then heights around the bands of 48 rows the threshold
// methods take (and so around several bands of 1 and 2 rows).
constexpr Size kSizes[] = {{1, 1},  {1, 7},  {7, 1},  {2, 2},   {2, 9},   {9, 2},
                           {3, 5},  {5, 3},  {4, 6},  {17, 13}, {64, 3},  {200, 150},
                           {5, 47}, {5, 48}, {5, 49}, {33, 95}, {33, 96}, {33, 97}};

using testing_support::kIdentityContents;

// The files a picture goes through the stream in: the BMP rows read at their offsets, and the
// readers that decode rows top-down, each its own way (an interlaced PNG's held even lines; a
// JPEG's rows of blocks, 16 lines each with chroma halved both ways, or a progressive JPEG's
// rows from its coefficients).
struct Encoding {
    const char* name;
    std::vector<std::uint8_t> (*encode)(const WorkImage& picture);
};

std::vector<std::uint8_t> InterlacedPng(const WorkImage& picture) {
    testing_support::PngLayout layout;
    layout.width = static_cast<std::uint32_t>(picture.width);
    layout.height = static_cast<std::uint32_t>(picture.height);
    layout.colourType = PNG_COLOR_TYPE_RGB;
    layout.interlaced = true;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const testing_support::Bgr p = picture.At(x, y);
            layout.samples.insert(layout.samples.end(), {p.r, p.g, p.b});
        }
    return testing_support::BuildPng(layout);
}

template <bool kGray, bool kProgressive, int kSampling>
std::vector<std::uint8_t> Jpeg(const WorkImage& picture) {
    testing_support::JpegLayout layout;
    layout.gray = kGray;
    layout.progressive = kProgressive;
    layout.hSampling = layout.vSampling = kSampling;
    layout.quality = 90;
    return testing_support::BuildJpeg(picture, layout);
}

const Encoding kEncodings[] = {
    {"BMP", [](const WorkImage& picture) { return testing_support::BuildBmp(picture); }},
    {"interlaced PNG", InterlacedPng},
    {"baseline JPEG", Jpeg<false, false, 2>},
    {"baseline gray JPEG", Jpeg<true, false, 1>},
    {"progressive JPEG", Jpeg<false, true, 2>},
    {"progressive gray JPEG", Jpeg<true, true, 1>},
};

// Band heights: for the threshold methods only whole multiples of their tile rows (48 for the
// matrices, 64 for the blue-noise mask) suit.
std::vector<std::int32_t> BandsFor(const pipeline::MethodInfo* method) {
    std::vector<std::int32_t> bands;
    for (const std::int32_t rows : {1, 2, 3, 16, 24, method->tileRows, 2 * method->tileRows})
        if (stream::BandRowsSuit(method, rows)) bands.push_back(rows);
    return bands;
}

bool Load(image::CMyDIB& picture, const std::vector<std::uint8_t>& file) {
    platform::MemoryFile memory(file);
    return picture.Read(memory) == 1;
}

// The whole file the whole-picture path writes.
std::vector<std::uint8_t> WholePath(const std::vector<std::uint8_t>& file,
                                    const pipeline::RenderSpec& settings) {
    image::CMyDIB picture;
    EXPECT_TRUE(Load(picture, file));
    EXPECT_EQ(pipeline::ProcessPicture(picture, settings), pipeline::Applied::kRan);
    return image::EncodeBmp24(picture).value();
}

std::vector<std::uint8_t> InBands(const std::vector<std::uint8_t>& file,
                                  const pipeline::RenderSpec& settings, std::int32_t band) {
    image::CMyDIB picture;
    EXPECT_TRUE(Load(picture, file));
    EXPECT_EQ(stream::ProcessInBands(picture, settings, band), pipeline::Applied::kRan);
    return image::EncodeBmp24(picture).value();
}

class StreamIdentityTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("quenby-stream-" + std::to_string(getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::vector<std::uint8_t> ThroughFiles(
        const std::vector<std::uint8_t>& file, const pipeline::RenderSpec& settings,
        std::int32_t band, image::OutputFormat format = image::OutputFormat::kBmp) const {
        const std::string in = (m_dir / "in.bmp").string(), out = (m_dir / "out.bmp").string();
        testing_support::WriteFile(in, file);
        const stream::StreamResult result =
            stream::RenderFileStream(in, out, format, settings, band);
        EXPECT_EQ(result.kind, stream::StreamResult::kDone) << result.message;
        return testing_support::ReadFile(out);
    }

    fs::path m_dir;
};

TEST_P(StreamIdentityTest, BandsGiveTheWholePicturesBytes) {
    const pipeline::RenderSpec& settings = GetParam().settings;
    for (const auto& content : kIdentityContents)
        for (const Size& size : kSizes) {
            const WorkImage picture = content.make(size.width, size.height);
            const std::vector<std::uint8_t> file = testing_support::BuildBmp(picture);
            const std::vector<std::uint8_t> whole = WholePath(file, settings);
            for (const std::int32_t band : BandsFor(settings.method)) {
                SCOPED_TRACE(std::string(content.name) + ", " + std::to_string(size.width) + " x " +
                             std::to_string(size.height) + ", bands of " + std::to_string(band));
                ASSERT_EQ(InBands(file, settings, band), whole);
            }
            // Through files for one content and the larger sizes (each file is synced): the bytes
            // are the same, the offsets are new, and so is the reader that fills the bands.
            if (content.make != kIdentityContents[7].make || size.width * size.height <= 100)
                continue;
            for (const Encoding& encoding : kEncodings) {
                const std::vector<std::uint8_t> encoded = encoding.encode(picture);
                const std::vector<std::uint8_t> wholeEncoded = WholePath(encoded, settings);
                for (const std::int32_t band : BandsFor(settings.method)) {
                    // The BMP in most bands; the decoders' rows in a few, one at 2 rows a band.
                    const std::int32_t tile = settings.method->tileRows;
                    if (band == 3 || band == 2 * tile ||
                        (&encoding != &kEncodings[0] && band != 2 && band != 16 && band != tile))
                        continue;
                    SCOPED_TRACE(std::string(encoding.name) + ", " + std::to_string(size.width) +
                                 " x " + std::to_string(size.height) + ", bands of " +
                                 std::to_string(band));
                    ASSERT_EQ(ThroughFiles(encoded, settings, band), wholeEncoded);
                }
            }
        }
}

// The bands the command line takes by default (a few hundred rows of 4000 pixels), on a picture
// of two of them, the second short.
TEST_P(StreamIdentityTest, DefaultBandsGiveTheWholePicturesBytes) {
    const pipeline::RenderSpec& settings = GetParam().settings;
    ASSERT_LT(stream::BandRowsFor(settings.method, 4000), 400);
    const WorkImage picture = testing_support::Awkward(4000, 400, 3);
    const std::vector<std::uint8_t> file = testing_support::BuildBmp(picture);
    const std::vector<std::uint8_t> whole = WholePath(file, settings);
    ASSERT_EQ(InBands(file, settings, 0), whole);
    ASSERT_EQ(ThroughFiles(file, settings, 0), whole);
    // A JPEG's rows of blocks end on other lines than the bands.
    const std::vector<std::uint8_t> jpeg = Jpeg<false, false, 2>(picture);
    ASSERT_EQ(ThroughFiles(jpeg, settings, 0), WholePath(jpeg, settings));
}

// The form the colours the method can write give a PNG.
testing_support::PngForm FormOf(const image::PictureColours& colours) {
    const int count = static_cast<int>(colours.palette.size());
    if (colours.blackAndWhite) return {1, PNG_COLOR_TYPE_GRAY, 0};
    if (count == 0) return {8, PNG_COLOR_TYPE_RGB, 0};
    return {count <= 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8, PNG_COLOR_TYPE_PALETTE, count};
}

// A PNG streamed takes its form from the colours the method can write: libpng reads it back to
// the whole-picture path's pixels, and where the result has all those colours, so that its survey
// chooses the same form, it is the whole-picture path's file. Strips end inside the bands and
// bands inside the strips.
TEST_P(StreamIdentityTest, PngOutputsHoldTheWholePicturesPixelsAndItsBytesWhereTheFormsAgree) {
    const pipeline::RenderSpec& settings = GetParam().settings;
    const std::optional<image::PictureColours> possible = pipeline::PossibleColours(settings);
    ASSERT_TRUE(possible);
    const Size sizes[] = {{5, 3}, {200, 150}, {1500, 190}};
    for (const Size& size : sizes)
        for (const std::int32_t band : {settings.method->tileRows, 0}) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) +
                         ", bands of " + std::to_string(band));
            const WorkImage picture = testing_support::Awkward(size.width, size.height, 5);
            const std::vector<std::uint8_t> file = testing_support::BuildBmp(picture);
            image::CMyDIB result;
            ASSERT_TRUE(Load(result, file));
            ASSERT_EQ(pipeline::ProcessPicture(result, settings), pipeline::Applied::kRan);
            const image::EncodedFile whole =
                image::EncodePicture(result, image::OutputFormat::kPng);
            const std::vector<std::uint8_t> streamed =
                ThroughFiles(file, settings, band, image::OutputFormat::kPng);
            EXPECT_EQ(testing_support::PngFormOf(streamed), FormOf(*possible));
            const std::optional<WorkImage> back = testing_support::ReadPng(streamed);
            ASSERT_TRUE(back);
            ASSERT_EQ(back->bytes, testing_support::ReadPng(whole.bytes)->bytes);
            const image::PictureColours found =
                image::SurveyColours(image::RowsOf(result), nullptr);
            if (found.blackAndWhite == possible->blackAndWhite &&
                found.palette == possible->palette)
                EXPECT_EQ(streamed, whole.bytes);
            else
                EXPECT_NE(streamed, whole.bytes);
        }
}

INSTANTIATE_TEST_SUITE_P(EveryMethod, StreamIdentityTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return info.param.name;
                         });

}  // namespace
