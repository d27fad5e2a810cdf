// Every output form read back by an independent decoder and by Quenby's reader gives the pixels
// written; each format holds the picture in the form its colours call for, and refuses one it
// cannot hold.
#include <gtest/gtest.h>

#include "image/BmpWriter.h"
#include "image/OutputFormat.h"
#include "image/PictureWriter.h"
#include "parallel/ThreadPool.h"
#include "platform/MemoryFile.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/IndependentDecoders.h"
#include "tests/support/ReadBack.h"

namespace {

using image::OutputFormat;
using testing_support::Bgr;
using testing_support::PngForm;
using testing_support::WorkImage;

// The round-trip test loops over this list, so a format left out here would go without a round
// trip, and no failure would tell of it.
constexpr OutputFormat kAllFormats[] = {OutputFormat::kBmp, OutputFormat::kPng, OutputFormat::kPbm,
                                        OutputFormat::kPgm, OutputFormat::kPpm};

// A picture reaches the writer the way a user's would: the work image is built into a BMP in
// memory and read by CMyDIB. The check is an EXPECT because gtest's ASSERT macros return from the
// function, which a constructor does not allow; after a failed read the test therefore runs on.
struct Loaded {
    image::CMyDIB picture;
    explicit Loaded(const WorkImage& work) {
        platform::MemoryFile file(testing_support::BuildBmp(work));
        EXPECT_EQ(picture.Read(file), 1);
    }
};

// n different colours, each used at least once when the picture has n pixels or more.
WorkImage Colours(int width, int height, int n) {
    // Pixels count through k = 0..n − 1 in raster order. Blue repeats after 256 values, so green
    // carries k / 256 to keep later colours apart: k = 0 gives (0, 0, 77) and k = 256 gives (0, 1,
    // 77), since 769 wraps to 1. Without that term both would be the same colour and the case of
    // 257 would hold just 256.
    return testing_support::Generate(width, height, [=](int x, int y) {
        const int k = (x + y * width) % n;
        return Bgr{static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k * 3 + k / 256), 77};
    });
}

// The levels must not be empty, since their count is the divisor below. With three levels a step
// right moves on by 7 % 3 = 1, so the first three pixels of a row already show each of them; a
// count divisible by 7 would instead make whole rows uniform.
WorkImage GrayLevels(int width, int height, std::vector<std::uint8_t> levels) {
    return testing_support::Generate(width, height, [=](int x, int y) {
        const std::uint8_t v = levels[static_cast<std::size_t>(x * 7 + y) % levels.size()];
        return Bgr{v, v, v};
    });
}

// Gives nothing when the BMP read fails. BMP goes through CMyDIB, while PNG and the three Netpbm
// forms go to the support decoders, which get the bytes alone and not the format that was asked
// for.
std::optional<WorkImage> ReadBack(OutputFormat format, const std::vector<std::uint8_t>& bytes) {
    switch (format) {
        case OutputFormat::kBmp: {
            platform::MemoryFile file(bytes);
            image::CMyDIB picture;
            if (picture.Read(file) != 1) return std::nullopt;
            picture.BitsToWork();
            // Three bytes a pixel and no padding between rows: 13 x 5 pixels make 195 bytes, where
            // a BMP file would pad each row of 39 to 40. This matches the layout of the pictures
            // it is compared with.
            const std::size_t size = 3 * static_cast<std::size_t>(picture.GetWidth()) *
                                     static_cast<std::size_t>(picture.GetHeight());
            return WorkImage{
                picture.GetWidth(), picture.GetHeight(),
                std::vector<std::uint8_t>(picture.GetWork(), picture.GetWork() + size)};
        }
        case OutputFormat::kPng:
            return testing_support::ReadPng(bytes);
        default:
            return testing_support::ReadRawNetpbm(bytes);
    }
}

struct FormCase {
    const char* name;
    WorkImage picture;
    // Colour types are PNG's own: 0 is gray, 2 is RGB, 3 is palette. So {2, 3, 4} means two bits a
    // pixel into a palette of four, and the last number is 0 where there is no palette.
    PngForm png;             // bit depth, colour type, palette entries
    const char* pbmRefusal;  // empty: PBM holds it
    const char* pgmRefusal;
};

// The refusals are compared whole, so a change of wording in the writer has to be made here too.
// The format suggested depends on the pixels: PGM when the offending ones are gray, PPM when they
// are coloured.
const char* const kNotBlackWhiteGray =
    "PBM holds only black and white pixels; it has gray pixels: PGM (or PNG) fits it";
const char* const kNotBlackWhiteColour =
    "PBM holds only black and white pixels; it has coloured pixels: PPM (or PNG) fits it";
const char* const kNotGray =
    "PGM holds only gray pixels; it has coloured pixels: PPM (or PNG) fits it";

// The colour counts sit on both sides of each change of depth: 4 colours take 2 bits and 5 take 4,
// 16 take 4 and 17 take 8, 256 still fit a palette and 257 go to RGB. Pure black and white takes
// 1-bit gray, but other grays take a palette, even a single gray or the full 256 levels.
std::vector<FormCase> FormCases() {
    // Bgr lists blue first, so the 255 in last place makes red.
    const Bgr black{0, 0, 0}, white{255, 255, 255}, red{0, 0, 255};
    return {
        {"BlackAndWhiteOddWidth",
         testing_support::Generate(13, 5,
                                   [&](int x, int y) { return (x * y + x) % 3 ? white : black; }),
         {1, 0, 0},
         "",
         ""},
        {"OnlyWhite", testing_support::Uniform(9, 2, white), {1, 0, 0}, "", ""},
        {"OnlyBlackWidthEight", testing_support::Uniform(8, 3, black), {1, 0, 0}, "", ""},
        {"BlackAndRed",
         testing_support::Generate(10, 3, [&](int x, int) { return x % 2 ? red : black; }),
         {1, 3, 2},
         kNotBlackWhiteColour,
         kNotGray},
        {"OneGray", testing_support::Gray(3, 3, 128), {1, 3, 1}, kNotBlackWhiteGray, ""},
        {"ThreeGrays", GrayLevels(11, 3, {0, 128, 255}), {2, 3, 3}, kNotBlackWhiteGray, ""},
        {"FourColours", Colours(7, 3, 4), {2, 3, 4}, kNotBlackWhiteColour, kNotGray},
        {"FiveColours", Colours(7, 3, 5), {4, 3, 5}, kNotBlackWhiteColour, kNotGray},
        {"SixteenColours", Colours(5, 7, 16), {4, 3, 16}, kNotBlackWhiteColour, kNotGray},
        {"SeventeenColours", Colours(5, 7, 17), {8, 3, 17}, kNotBlackWhiteColour, kNotGray},
        {"EveryGray",
         testing_support::Generate(16, 17,
                                   [](int x, int y) {
                                       // Rows are 16 wide, so y * 16 + x is the raster index: the
                                       // first 16 rows show each level once, and the seventeenth
                                       // repeats 0 to 15.
                                       const auto v = static_cast<std::uint8_t>((y * 16 + x) % 256);
                                       return Bgr{v, v, v};
                                   }),
         {8, 3, 256},
         kNotBlackWhiteGray,
         ""},
        {"TwoHundredFiftySixColours",
         Colours(17, 16, 256),
         {8, 3, 256},
         kNotBlackWhiteColour,
         kNotGray},
        {"TwoHundredFiftySevenColours",
         Colours(20, 15, 257),
         {8, 2, 0},
         kNotBlackWhiteColour,
         kNotGray},
        {"Photo", testing_support::Awkward(37, 23), {8, 2, 0}, kNotBlackWhiteColour, kNotGray},
    };
}

class PictureWriterFormTest : public testing::TestWithParam<FormCase> {};

TEST_P(PictureWriterFormTest, EveryFormatThatHoldsThePictureReadsBackToItsPixels) {
    const FormCase& c = GetParam();
    const Loaded loaded(c.picture);
    for (const OutputFormat format : kAllFormats) {
        SCOPED_TRACE(std::string(image::FormatName(format)));
        const image::EncodedFile file = image::EncodePicture(loaded.picture, format);
        // BMP, PNG and PPM are expected to take each of the cases; a refusal is looked up just for
        // PBM and PGM.
        const char* refusal = format == OutputFormat::kPbm   ? c.pbmRefusal
                              : format == OutputFormat::kPgm ? c.pgmRefusal
                                                             : "";
        EXPECT_EQ(file.refusal, refusal);
        if (!file.refusal.empty()) {
            // A refusal comes with no bytes, so a caller cannot write out half a file, and there
            // is nothing left to decode.
            EXPECT_TRUE(file.bytes.empty());
            continue;
        }
        if (format == OutputFormat::kPng) {
            EXPECT_EQ(testing_support::PngFormOf(file.bytes), c.png);
        }
        const std::optional<WorkImage> back = ReadBack(format, file.bytes);
        // Ends the test for this picture when decoding fails, as the lines below dereference the
        // result.
        ASSERT_TRUE(back);
        // The size needs its own check: a white 9 x 2 picture and a white 2 x 9 one have the same
        // bytes.
        EXPECT_EQ(back->width, c.picture.width);
        EXPECT_EQ(back->height, c.picture.height);
        EXPECT_EQ(back->bytes, c.picture.bytes);
        // And Quenby's own reader takes every file its writer makes.
        const testing_support::ReadBack ours = testing_support::ReadPicture(file.bytes);
        EXPECT_EQ(ours.error.message, "");
        EXPECT_EQ(ours.work.bytes, c.picture.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PictureWriterFormTest, testing::ValuesIn(FormCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PictureWriterTest, BmpIsTheExistingWriterByteForByte) {
    const Loaded loaded(testing_support::Awkward(37, 23));
    EXPECT_EQ(image::EncodePicture(loaded.picture, OutputFormat::kBmp).bytes,
              *image::EncodeBmp24(loaded.picture));
}

TEST(PictureWriterTest, RawNetpbmHeaders) {
    const Loaded loaded(testing_support::Uniform(10, 2, {0, 0, 0}));
    // Takes at most 11 bytes, and fewer when the file is shorter, so a refused picture would fail
    // the comparison instead of reading past the end.
    const auto start = [&](OutputFormat format) {
        const auto bytes = image::EncodePicture(loaded.picture, format).bytes;
        return std::string(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 11));
    };
    // In PBM a set bit is black. Ten black pixels fill FF and the top two bits of C0, the other
    // six bits are zero padding, and the last FF starts the second row, which shows that rows
    // begin on a byte.
    EXPECT_EQ(start(OutputFormat::kPbm), std::string("P4\n10 2\n\xFF\xC0\xFF", 11));
    EXPECT_EQ(start(OutputFormat::kPgm), std::string("P5\n10 2\n255", 11));
    EXPECT_EQ(start(OutputFormat::kPpm), std::string("P6\n10 2\n255", 11));
}

// Large enough for many compression strips in every PNG form.
TEST(PictureWriterTest, TheBytesDoNotDependOnTheThreadCount) {
    // The heights make up for the packing: 301 pixels at 1 bit take 38 bytes, so 1900 rows give
    // about 72 KB, and 8 colours at 4 bits take 151 bytes, so 1100 rows give about 166 KB.
    const WorkImage pictures[] = {
        testing_support::Generate(301, 1900,
                                  [](int x, int y) {
                                      return (x ^ y) % 3 ? Bgr{255, 255, 255} : Bgr{0, 0, 0};
                                  }),
        Colours(301, 1100, 8),
        testing_support::RandomBytes(300, 200, 7),
    };
    for (const WorkImage& picture : pictures) {
        const Loaded loaded(picture);
        const auto one = image::EncodePicture(loaded.picture, OutputFormat::kPng);
        SCOPED_TRACE(testing::PrintToString(testing_support::PngFormOf(one.bytes).colourType));
        ASSERT_EQ(one.refusal, "");
        // Decoding the file made without a pool is enough, since the others must equal it byte for
        // byte.
        const auto back = ReadBack(OutputFormat::kPng, one.bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->bytes, picture.bytes);
        for (const int threads : {2, 3, 8}) {
            parallel::ThreadPool pool(threads);
            EXPECT_EQ(image::EncodePicture(loaded.picture, OutputFormat::kPng, &pool).bytes,
                      one.bytes)
                << threads << " threads";
        }
    }
}

TEST(PictureWriterTest, APictureWithoutPixelsGoesOnlyIntoBmp) {
    // Built from a layout instead of through Loaded, because the case needs a file that declares a
    // width of 0. The reader must accept it, or the writer would never see such a picture.
    testing_support::BmpLayout layout;
    layout.width = 0;
    layout.height = 4;
    platform::MemoryFile file(testing_support::BuildBmp(layout));
    image::CMyDIB picture;
    ASSERT_EQ(picture.Read(file), 1);
    EXPECT_EQ(image::EncodePicture(picture, OutputFormat::kBmp).refusal, "");
    EXPECT_EQ(image::EncodePicture(picture, OutputFormat::kPng).refusal,
              "a PNG file cannot hold a picture without pixels (0 x 4)");
    for (const OutputFormat format : {OutputFormat::kPbm, OutputFormat::kPgm, OutputFormat::kPpm})
        EXPECT_EQ(image::EncodePicture(picture, format).refusal,
                  "a Netpbm file cannot hold a picture without pixels (0 x 4)");
}

TEST(OutputFormatTest, TheExtensionInAnyCaseOrTheNameChoosesTheFormat) {
    // The extension is what follows the last dot of the last path component, and a name needs
    // something before that dot. So "dir.png/out", ".png" and "out.png.tmp" give no format.
    const struct {
        const char* path;
        std::optional<OutputFormat> format;
    } cases[] = {
        {"out.bmp", OutputFormat::kBmp}, {"dir/OUT.PNG", OutputFormat::kPng},
        {"a.b.Pbm", OutputFormat::kPbm}, {"x.pgm", OutputFormat::kPgm},
        {"./y.pPm", OutputFormat::kPpm}, {"out", std::nullopt},
        {"out.jpg", std::nullopt},       {"dir.png/out", std::nullopt},
        {".png", std::nullopt},          {"out.png.tmp", std::nullopt},
        {"out.", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(image::FormatOfPath(c.path), c.format) << c.path;
    EXPECT_EQ(image::FormatByName("PNG"), OutputFormat::kPng);
    // A name must match in full, though in either case; the start of one is not enough.
    EXPECT_EQ(image::FormatByName("pn"), std::nullopt);
    EXPECT_EQ(image::KnownFormatNames(), "bmp, png, pbm, pgm, ppm");
}

}  // namespace
