// The reader: what it accepts, what it refuses and why, and the two row conversions.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image/MyDIB.h"
#include "parallel/ThreadPool.h"
#include "platform/MemoryFile.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/JpegBuilder.h"
#include "tests/support/PngBuilder.h"

namespace {

using image::CMyDIB;
using image::LoadFailure;
using testing_support::BmpLayout;
using testing_support::BuildBmp;

std::vector<std::uint8_t> Bmp(std::int32_t width, std::int32_t height,
                              const std::function<void(BmpLayout&)>& edit = {}) {
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    if (edit) edit(layout);
    return BuildBmp(layout);
}

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size);

// Overwrites a 32-bit field, for claims too large to build honestly.
std::vector<std::uint8_t> Patch32(std::vector<std::uint8_t> bytes, std::size_t offset,
                                  std::uint32_t value) {
    image::WriteLe32(bytes.data() + offset, value);
    return bytes;
}

std::vector<std::uint8_t> Claim(std::uint32_t width, std::uint32_t height, std::size_t fileSize) {
    return Cut(Patch32(Patch32(Bmp(2, 2), 18, width), 22, height), fileSize);
}

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

struct ReadCase {
    const char* name;
    std::vector<std::uint8_t> file;
    LoadFailure expected;     // kNone: the read succeeds
    const char* messagePart;  // a piece of the reason the caller can show
};

std::vector<ReadCase> ReadCases() {
    return {
        {"Width4NoFill", Bmp(4, 2), LoadFailure::kNone, ""},
        {"Width5WithFill", Bmp(5, 3), LoadFailure::kNone, ""},
        {"OnePixel", Bmp(1, 1), LoadFailure::kNone, ""},
        {"ZeroWidth", Bmp(0, 7), LoadFailure::kNone, ""},
        {"ZeroHeight", Bmp(9, 0), LoadFailure::kNone, ""},
        {"LongerInfoHeader", Bmp(3, 2, [](BmpLayout& s) { s.infoSize = 124; }), LoadFailure::kNone,
         ""},
        {"RowsAfterAGap", Bmp(3, 2, [](BmpLayout& s) { s.offBits = 300; }), LoadFailure::kNone, ""},
        {"TrailingBytesIgnored",
         [] {
             auto f = Bmp(2, 2);
             f.resize(f.size() + 99, 7);
             return f;
         }(),
         LoadFailure::kNone, ""},
        {"Empty", {}, LoadFailure::kNotPicture, "not a picture Quenby reads (the file is empty)"},
        {"ShortFileHeader", Cut(Bmp(2, 2), 13), LoadFailure::kNotPicture, "13 bytes"},
        {"BadSignature", Bmp(2, 2, [](BmpLayout& s) { s.signature = 0x4D43; }),
         LoadFailure::kNotPicture, "not a picture Quenby reads (starts with 43 4D"},
        // Formats no reader takes are named when their signature is a well-known one.
        {"Gif",
         {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0},
         LoadFailure::kNotPicture,
         "not a picture Quenby reads (starts with 47 49 46 38: GIF)"},
        {"Tiff", {'I', 'I', '*', 0, 8, 0, 0, 0}, LoadFailure::kNotPicture, "49 49 2A 00: TIFF)"},
        {"Pam", {'P', '7', '\n', 'W'}, LoadFailure::kNotPicture, "50 37 0A 57: Netpbm PAM)"},
        {"ThreeBytes", {1, 2, 3}, LoadFailure::kNotPicture, "(starts with 01 02 03)"},
        {"ShortInfoHeader", Cut(Bmp(2, 2), 14 + 39), LoadFailure::kTruncated, "39 of 40"},
        {"SizeFieldShort", Cut(Bmp(2, 2), 14 + 3), LoadFailure::kTruncated, "3 of 40"},
        // Refused by their size, not by pixel bytes taken for the fields they do not have.
        // Other layouts are decoded (their pixels are checked in BmpVariantTest).
        {"Os2Header", Bmp(4, 4, [](BmpLayout& s) { s.infoSize = 12; }), LoadFailure::kNone, ""},
        {"Os2ShortHeader", Bmp(4, 4, [](BmpLayout& s) { s.infoSize = 16; }),
         LoadFailure::kUnsupported, "BMP header of 16 bytes (OS/2 2.x) is not supported"},
        {"ShortColourTable",
         Cut(Bmp(2, 2,
                 [](BmpLayout& s) {
                     s.bitCount = 8;
                     s.colourEntries = 256;
                 }),
             54 + 1000),
         LoadFailure::kTruncated, "1000 of 1024"},
        {"EightBit",
         Bmp(2, 2,
             [](BmpLayout& s) {
                 s.bitCount = 8;
                 s.colourEntries = 256;
             }),
         LoadFailure::kNone, ""},
        {"ThirtyTwoBit", Bmp(2, 2, [](BmpLayout& s) { s.bitCount = 32; }), LoadFailure::kNone, ""},
        {"Compressed", Bmp(2, 2, [](BmpLayout& s) { s.compression = 1; }),
         LoadFailure::kUnsupported, "compression 1"},
        {"NegativeWidth", Bmp(-2, 2), LoadFailure::kUnsupported, "negative width (-2)"},
        {"TopDown", Bmp(2, -2), LoadFailure::kNone, ""},
        {"HeadersOnly", Cut(Bmp(2, 2), 54), LoadFailure::kTruncated, "pixel rows are short"},
        {"LastRowShort", Cut(Bmp(5, 3), 54 + 16 * 3 - 1), LoadFailure::kTruncated,
         "the file has 101 bytes"},
        {"OffBitsAtEnd", Cut(Bmp(2, 2, [](BmpLayout& s) { s.offBits = 70; }), 70),
         LoadFailure::kTruncated, "offset 70"},
        {"OffBitsPastEnd", Patch32(Bmp(2, 2), 10, 0xFFFFFFF0u), LoadFailure::kTruncated,
         "offset 4294967280"},
        // A 60-byte file must not make the reader reserve 2.7 GB for rows it cannot hold.
        {"HugeClaimTinyFile", Claim(30000, 30000, 60), LoadFailure::kTruncated,
         "30000 x 30000 pixels"},
        {"BlockOver32Bits", Claim(60000, 60000, 60), LoadFailure::kTooLarge, "more than 4 GiB"},
        {"WidthOverflowsRowSize", Claim(0x7FFFFFFF, 1, 60), LoadFailure::kTooLarge,
         "2147483647 x 1"},
    };
}

class ReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadTest, AcceptsOrRefusesWithAReason) {
    const ReadCase& c = GetParam();
    platform::MemoryFile file(c.file);
    CMyDIB picture;
    const int result = picture.Read(file);
    EXPECT_EQ(picture.GetLastError().kind, c.expected) << picture.GetLastError().message;
    if (c.expected == LoadFailure::kNone) {
        ASSERT_EQ(result, 1);
        ASSERT_NE(picture.GetBMI(), nullptr);
        // Plain 24-bit rows keep the header as read; other layouts get a 40-byte 24-bit one.
        const bool plain = c.file[14] >= 40 && c.file[28] == 24 && (c.file[25] & 0x80) == 0;
        EXPECT_EQ(picture.GetInfoHeader().biSize, plain ? c.file[14] | (c.file[15] << 8) : 40);
        EXPECT_EQ(picture.GetInfoHeader().biBitCount, 24);
        if (plain) {
            // The rows are the file's bytes at bfOffBits, as many as the header's size announces.
            const std::size_t rowsAt = image::ReadLe32(c.file.data() + 10);
            const std::size_t block = image::StrideOf(24, image::ReadLe32(c.file.data() + 18)) *
                                      image::ReadLe32(c.file.data() + 22);
            ASSERT_LE(rowsAt + block, c.file.size());
            EXPECT_EQ(std::vector<std::uint8_t>(picture.GetBits(),
                                                picture.GetBits() + picture.GetBlockSize()),
                      std::vector<std::uint8_t>(c.file.begin() + rowsAt,
                                                c.file.begin() + rowsAt + block));
        }
    } else {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(picture.GetBMI(), nullptr);
        EXPECT_EQ(picture.GetBits(), nullptr);
        EXPECT_NE(picture.GetLastError().message.find(c.messagePart), std::string::npos)
            << picture.GetLastError().message;
    }
    EXPECT_FALSE(file.IsClosed()) << "Read leaves the file open";
}

INSTANTIATE_TEST_SUITE_P(Files, ReadTest, testing::ValuesIn(ReadCases()),
                         [](const testing::TestParamInfo<ReadCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ReadTest, OffsetsCountFromWhereTheFileStood) {
    std::vector<std::uint8_t> bytes(11, 0xEE);
    const std::vector<std::uint8_t> bmp = Bmp(3, 2);
    bytes.insert(bytes.end(), bmp.begin(), bmp.end());
    platform::MemoryFile file(bytes);
    ASSERT_EQ(file.Seek(11), 0);
    CMyDIB picture;
    ASSERT_EQ(picture.Read(file), 1);
    EXPECT_EQ(
        std::vector<std::uint8_t>(picture.GetBits(), picture.GetBits() + picture.GetBlockSize()),
        std::vector<std::uint8_t>(bmp.begin() + 54, bmp.end()));
}

TEST(ReadTest, InputOutputErrorFailsTheLoad) {
    platform::MemoryFile file(Bmp(4, 4));
    file.FailReadsFrom(60);
    CMyDIB picture;
    EXPECT_EQ(picture.Read(file), 0);
    EXPECT_EQ(picture.GetLastError().kind, LoadFailure::kInputOutput);
    EXPECT_EQ(picture.GetBits(), nullptr);
}

// A length the file layer cannot tell is its error, not a file too short for its rows.
TEST(ReadTest, AnUntellableLengthIsAnInputOutputError) {
    const testing_support::WorkImage pixels = testing_support::Awkward(4, 4);
    testing_support::PngLayout png;
    png.width = png.height = 4;
    png.colourType = 0;  // gray
    png.samples.assign(16, 128);
    const std::string ppm = "P6 4 4 255\n" + std::string(48, 'x');
    const struct {
        const char* format;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"BMP", Bmp(4, 4)},
        {"PNG", testing_support::BuildPng(png)},
        {"JPEG", testing_support::BuildJpeg(pixels, {})},
        {"PPM", std::vector<std::uint8_t>(ppm.begin(), ppm.end())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        platform::MemoryFile whole(c.bytes);
        CMyDIB picture;
        ASSERT_EQ(picture.Read(whole), 1) << picture.GetLastError().message;

        platform::MemoryFile file(c.bytes);
        file.FailLength(EIO);
        EXPECT_EQ(picture.Read(file), 0);
        EXPECT_EQ(picture.GetLastError().kind, LoadFailure::kInputOutput);
        EXPECT_EQ(picture.GetLastError().message,
                  "cannot tell the file's length: " + platform::DescribeError(EIO));
    }
}

class LoadTest : public testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("quenby-load-" +
                 std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                 std::to_string(getpid()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_previousDir = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
    }
    void TearDown() override {
        std::filesystem::current_path(m_previousDir);
        std::filesystem::remove_all(m_dir);
    }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_previousDir;
};

TEST_F(LoadTest, MissingFileNamesThePathAsGivenAndTheReason) {
    CMyDIB picture;
    EXPECT_EQ(picture.Load("./bitmap.bmp"), 0);
    EXPECT_EQ(picture.GetLastError().message,
              "Unable to open file: ./bitmap.bmp (No such file or directory)");
    EXPECT_EQ(picture.GetLastError().kind, LoadFailure::kCannotOpen);
    EXPECT_EQ(picture.GetWork(), nullptr);
}

TEST_F(LoadTest, UnreadableFileIsTruncated) {
    testing_support::WriteFile("bitmap.bmp", Cut(Bmp(2, 2), 54));
    CMyDIB picture;
    EXPECT_EQ(picture.Load("./bitmap.bmp"), 0);
    EXPECT_EQ(picture.GetLastError().kind, LoadFailure::kTruncated);
}

// A FIFO without a writer would block the open for ever; a folder cannot be read as a file.
TEST_F(LoadTest, SomethingOtherThanAFileNamedLikeThePictureCannotBeOpened) {
    const struct {
        const char* name;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"folder", [] { std::filesystem::create_directory("bitmap.bmp"); }, "Is a directory"},
        {"FIFO", [] { ASSERT_EQ(mkfifo("bitmap.bmp", 0644), 0); }, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        CMyDIB picture;
        EXPECT_EQ(picture.Load("./bitmap.bmp"), 0);
        EXPECT_EQ(picture.GetLastError().kind, LoadFailure::kCannotOpen);
        EXPECT_EQ(picture.GetLastError().message,
                  std::string("Unable to open file: ./bitmap.bmp (") + c.reason + ")");
        std::filesystem::remove("bitmap.bmp");
    }
}

TEST_F(LoadTest, GoodFileLoads) {
    const auto bmp = Bmp(5, 3);
    testing_support::WriteFile("bitmap.bmp", bmp);
    CMyDIB picture;
    ASSERT_EQ(picture.Load("./bitmap.bmp"), 1);
    EXPECT_EQ(picture.GetWidth(), 5);
    EXPECT_EQ(picture.GetHeight(), 3);
    EXPECT_EQ(0, std::memcmp(picture.GetBits(), bmp.data() + 54, 48));
}

// Blocks of 2 MiB and more come from their own mappings; this one is not a whole number of them.
TEST_F(LoadTest, PictureOfSeveralMegabytesLoadsWhole) {
    const testing_support::WorkImage expected = testing_support::Awkward(1001, 1000);
    const std::vector<std::uint8_t> bmp = BuildBmp(expected);
    testing_support::WriteFile("bitmap.bmp", bmp);
    CMyDIB picture;
    ASSERT_EQ(picture.Load("./bitmap.bmp"), 1) << picture.GetLastError().message;
    ASSERT_EQ(picture.GetBlockSize(), 3004u * 1000u);
    EXPECT_EQ(
        std::vector<std::uint8_t>(picture.GetBits(), picture.GetBits() + picture.GetBlockSize()),
        std::vector<std::uint8_t>(bmp.begin() + 54, bmp.end()));
    picture.BitsToWork();
    EXPECT_EQ(
        std::vector<std::uint8_t>(picture.GetWork(), picture.GetWork() + expected.bytes.size()),
        expected.bytes);
}

struct SizeCase {
    int width, height;
};

class RowConversionTest : public testing::TestWithParam<SizeCase> {};

// Every padding remainder, one row, one column, and heights that several threads share in bands
// of uneven size.
INSTANTIATE_TEST_SUITE_P(Sizes, RowConversionTest,
                         testing::Values(SizeCase{1, 1}, SizeCase{2, 3}, SizeCase{3, 2},
                                         SizeCase{4, 2}, SizeCase{5, 3}, SizeCase{7, 1},
                                         SizeCase{1, 6}, SizeCase{0, 3}, SizeCase{5, 61},
                                         SizeCase{6, 203}),
                         [](const testing::TestParamInfo<SizeCase>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// The same bytes with no pool and on pools of several sizes.
TEST_P(RowConversionTest, WorkIsTopDownWithoutFillAndTheRoundTripKeepsEveryByte) {
    const auto [width, height] = GetParam();
    const testing_support::WorkImage expected = testing_support::Awkward(width, height);
    const std::vector<std::uint8_t> bmp = BuildBmp(expected);
    std::vector<std::unique_ptr<parallel::ThreadPool>> pools;
    pools.push_back(nullptr);
    for (const int threads : {2, 3, 7})
        pools.push_back(std::make_unique<parallel::ThreadPool>(threads));
    for (const auto& pool : pools) {
        SCOPED_TRACE(pool ? std::to_string(pool->Threads()) + " threads" : "no pool");
        platform::MemoryFile file(bmp);
        CMyDIB picture;
        ASSERT_EQ(picture.Read(file), 1);

        picture.BitsToWork(pool.get());
        EXPECT_EQ(
            std::vector<std::uint8_t>(picture.GetWork(), picture.GetWork() + expected.bytes.size()),
            expected.bytes);

        // Scribble over the work image: the rows change, the fill bytes (0xA5 from the file) do
        // not.
        for (std::size_t i = 0; i < expected.bytes.size(); ++i) picture.GetWork()[i] ^= 0xFF;
        picture.WorkToBits(pool.get());
        const std::size_t stride = picture.GetStride();
        for (std::size_t s = 0; s < static_cast<std::size_t>(height); ++s)
            for (std::size_t i = 0; i < stride; ++i) {
                const std::uint8_t read = bmp[54 + s * stride + i];
                const std::uint8_t now = picture.GetBits()[s * stride + i];
                if (i < static_cast<std::size_t>(width) * 3)
                    ASSERT_EQ(now, read ^ 0xFF) << "row " << s << " byte " << i;
                else
                    ASSERT_EQ(now, read) << "fill byte of row " << s;
            }

        // Converting back and forth with nothing in between leaves the stored rows as they were.
        picture.BitsToWork(pool.get());
        for (std::size_t i = 0; i < expected.bytes.size(); ++i) picture.GetWork()[i] ^= 0xFF;
        picture.WorkToBits(pool.get());
        EXPECT_EQ(std::vector<std::uint8_t>(picture.GetBits(),
                                            picture.GetBits() + picture.GetBlockSize()),
                  std::vector<std::uint8_t>(bmp.begin() + 54, bmp.end()));
    }
}

}  // namespace

namespace {

// Released, the work image is gone and the conversions leave the stored rows alone.
TEST(RowConversionTest, AfterReleaseWorkTheStoredRowsStayAsTheyAre) {
    const std::vector<std::uint8_t> bmp = BuildBmp(testing_support::Awkward(5, 3));
    platform::MemoryFile file(bmp);
    CMyDIB picture;
    ASSERT_EQ(picture.Read(file), 1);
    picture.ReleaseWork();
    EXPECT_EQ(picture.GetWork(), nullptr);
    picture.BitsToWork();
    picture.WorkToBits();
    EXPECT_EQ(
        std::vector<std::uint8_t>(picture.GetBits(), picture.GetBits() + picture.GetBlockSize()),
        std::vector<std::uint8_t>(bmp.begin() + 54, bmp.end()));
}

// Two billion empty rows are a valid claim for a picture 0 pixels wide; the copies must not
// walk them one by one.
TEST(RowConversionTest, ZeroWidthWithHugeHeightIsImmediate) {
    platform::MemoryFile file(Claim(0, 0x7FFFFFFF, 54));
    CMyDIB picture;
    ASSERT_EQ(picture.Read(file), 1);
    picture.BitsToWork();
    picture.WorkToBits();
    EXPECT_EQ(picture.GetBlockSize(), 0u);
}

}  // namespace
