// What the file stream takes, what it leaves to the whole-picture path, and that a failed or
// declined render leaves the output as it was.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "image/BmpWriter.h"
#include "image/MyDIB.h"
#include "image/OutputFormat.h"
#include "image/PictureWriter.h"
#include "pipeline/ProcessPicture.h"
#include "stream/FileStream.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/JpegBuilder.h"
#include "tests/support/PngBuilder.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestPictures.h"

namespace {

namespace fs = std::filesystem;
using stream::StreamResult;
using testing_support::BmpLayout;

class FileStreamTest : public testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("quenby-bmpstream-" +
                 std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                 std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_settings.method = pipeline::FindMethod(30);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // Only the files a test made itself: no temporary is left behind.
    std::vector<std::string> Files() const { return testing_support::FileNames(m_dir); }

    fs::path m_dir;
    pipeline::RenderSpec m_settings;
};

// Everything but a plain bottom-up 24-bit file with all its rows, or a PNG, JPEG or Netpbm picture
// whose reader takes its header (and a progressive JPEG's scans), goes to the whole-picture
// path, which reads or refuses it as it always has; nothing is written meanwhile.
TEST_F(FileStreamTest, LeavesOtherInputsToTheWholePicturePath) {
    const testing_support::WorkImage picture = testing_support::Awkward(9, 5);
    const std::vector<std::uint8_t> plain = testing_support::BuildBmp(picture);
    struct Input {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> truncated = plain;
    truncated.pop_back();
    BmpLayout topDown{9, -5};
    BmpLayout paletted{9, 5, 8};
    paletted.colourEntries = 256;
    BmpLayout os2{9, 5};
    os2.infoSize = 12;
    BmpLayout compressed{9, 5};
    compressed.compression = 1;
    BmpLayout empty{0, 5};
    testing_support::JpegLayout cmyk, progressive;
    cmyk.cmyk = true;
    progressive.progressive = true;
    const std::vector<std::uint8_t> jpeg = testing_support::BuildJpeg(picture, {});
    std::vector<std::uint8_t> cutProgressive = testing_support::BuildJpeg(picture, progressive);
    cutProgressive.resize(cutProgressive.size() * 2 / 3);
    const Input inputs[] = {
        {"rows one byte short", truncated},
        {"top-down rows", testing_support::BuildBmp(topDown)},
        {"8 bits per pixel", testing_support::BuildBmp(paletted)},
        {"OS/2 header", testing_support::BuildBmp(os2)},
        {"compressed", testing_support::BuildBmp(compressed)},
        {"no columns", testing_support::BuildBmp(empty)},
        {"a PNG signature", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
        {"a CMYK JPEG", testing_support::BuildJpeg(picture, cmyk)},
        {"a JPEG claiming more than it holds", testing_support::PatchJpegSize(jpeg, 30000, 30000)},
        // Its scans are all read before the first row: a fault shows before anything is written.
        {"a progressive JPEG cut short", cutProgressive},
    };
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        testing_support::WriteFile(Path("in.bmp"), input.bytes);
        EXPECT_EQ(stream::RenderFileStream(Path("in.bmp"), Path("out.bmp"),
                                           image::OutputFormat::kBmp, m_settings)
                      .kind,
                  StreamResult::kNotStreamed);
        EXPECT_EQ(Files(), std::vector<std::string>{"in.bmp"});
    }
    EXPECT_EQ(stream::RenderFileStream(Path("missing.bmp"), Path("out.bmp"),
                                       image::OutputFormat::kBmp, m_settings)
                  .kind,
              StreamResult::kNotStreamed);
}

// A device takes no writes at offsets: the whole-picture path writes it directly.
TEST_F(FileStreamTest, LeavesDevicesToTheWholePicturePath) {
    testing_support::WriteFile(Path("in.bmp"),
                               testing_support::BuildBmp(testing_support::Awkward(9, 5)));
    EXPECT_EQ(
        stream::RenderFileStream(Path("in.bmp"), "/dev/null", image::OutputFormat::kBmp, m_settings)
            .kind,
        StreamResult::kNotStreamed);
}

TEST_F(FileStreamTest, ReplacesTheOutputKeepingItsPermissionsAndMayReadItsOwnOutput) {
    const std::vector<std::uint8_t> input =
        testing_support::BuildBmp(testing_support::Awkward(50, 100));
    testing_support::WriteFile(Path("in.bmp"), input);
    testing_support::WriteFile(Path("out.bmp"), {1, 2, 3});
    ASSERT_EQ(::chmod(Path("out.bmp").c_str(), 0640), 0);
    ASSERT_EQ(stream::RenderFileStream(Path("in.bmp"), Path("out.bmp"), image::OutputFormat::kBmp,
                                       m_settings, 7)
                  .kind,
              StreamResult::kDone);
    const std::vector<std::uint8_t> once = testing_support::ReadFile(Path("out.bmp"));
    EXPECT_EQ(once.size(), input.size());
    EXPECT_EQ(fs::status(Path("out.bmp")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // Rendered onto itself: every band is read before the result replaces the file.
    ASSERT_EQ(stream::RenderFileStream(Path("out.bmp"), Path("out.bmp"), image::OutputFormat::kBmp,
                                       m_settings, 7)
                  .kind,
              StreamResult::kDone);
    testing_support::WriteFile(Path("copy.bmp"), once);
    ASSERT_EQ(stream::RenderFileStream(Path("copy.bmp"), Path("twice.bmp"),
                                       image::OutputFormat::kBmp, m_settings, 7)
                  .kind,
              StreamResult::kDone);
    EXPECT_EQ(testing_support::ReadFile(Path("out.bmp")),
              testing_support::ReadFile(Path("twice.bmp")));
    EXPECT_EQ(Files(), (std::vector<std::string>{"copy.bmp", "in.bmp", "out.bmp", "twice.bmp"}));
}

TEST_F(FileStreamTest, AnOutputThatCannotBeWrittenLeavesNothing) {
    testing_support::WriteFile(Path("in.bmp"),
                               testing_support::BuildBmp(testing_support::Awkward(9, 5)));
    const StreamResult missingFolder = stream::RenderFileStream(
        Path("in.bmp"), Path("none/out.bmp"), image::OutputFormat::kBmp, m_settings);
    EXPECT_EQ(missingFolder.kind, StreamResult::kCannotWrite);
    EXPECT_EQ(missingFolder.message, "No such file or directory");
    fs::create_directory(m_dir / "folder");
    EXPECT_EQ(stream::RenderFileStream(Path("in.bmp"), Path("folder"), image::OutputFormat::kBmp,
                                       m_settings)
                  .kind,
              StreamResult::kCannotWrite);
    EXPECT_EQ(Files(), (std::vector<std::string>{"folder", "in.bmp"}));
    EXPECT_TRUE(fs::is_empty(m_dir / "folder"));
}

// An output larger than the file-size limit (which stands in for a full disk) fails as its space
// is set aside, before any band: the temporary goes and the old output stays. Writes that fail
// part of the way are FileBandThreadsTest's.
TEST_F(FileStreamTest, AWriteThatFailsPartWayLeavesTheOldOutput) {
    testing_support::WriteFile(Path("in.bmp"),
                               testing_support::BuildBmp(testing_support::Awkward(300, 200)));
    testing_support::WriteFile(Path("out.bmp"), {1, 2, 3});
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit limit {
            100000, 100000
        };
        ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const StreamResult result = stream::RenderFileStream(
            Path("in.bmp"), Path("out.bmp"), image::OutputFormat::kBmp, m_settings, 10);
        ::_exit(result.kind == StreamResult::kCannotWrite && result.message == "File too large"
                    ? 0
                    : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(testing_support::ReadFile(Path("out.bmp")), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(Files(), (std::vector<std::string>{"in.bmp", "out.bmp"}));
}

// ---- PNG in ----

// Samples of a picture channels wide per pixel, every value of depth bits reached.
std::vector<std::uint16_t> Samples(std::uint32_t width, std::uint32_t height, int channels,
                                   int depth) {
    std::vector<std::uint16_t> samples;
    const std::uint32_t top = (1u << depth) - 1;
    for (std::uint32_t i = 0; i < width * height * static_cast<std::uint32_t>(channels); ++i)
        samples.push_back(static_cast<std::uint16_t>((i * 2654435761u >> 7) % (top + 1)));
    return samples;
}

testing_support::PngLayout Png(std::uint32_t width, std::uint32_t height, int type, int depth,
                               int channels) {
    testing_support::PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.colourType = type;
    layout.bitDepth = depth;
    layout.samples = Samples(width, height, channels, depth);
    return layout;
}

// What the whole-picture path writes for the file as BMP.
std::vector<std::uint8_t> WholePathBmp(const std::string& path,
                                       const pipeline::RenderSpec& settings) {
    image::CMyDIB picture;
    EXPECT_EQ(picture.Load(path), 1) << picture.GetLastError().message;
    EXPECT_EQ(pipeline::ProcessPicture(picture, settings), pipeline::Applied::kRan);
    return image::EncodeBmp24(picture).value();
}

// A PNG streams into a BMP with the bytes the whole-picture path writes: every colour type, 1 to
// 16 bits, alpha laid over white, widths with fill bytes, bands of a few rows, in one pass and
// interlaced.
TEST_F(FileStreamTest, APngStreamsTheWholePicturesBytes) {
    testing_support::PngLayout palette = Png(13, 40, PNG_COLOR_TYPE_PALETTE, 4, 1);
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 3; ++k)
            palette.palette.push_back(static_cast<std::uint8_t>(i * 37 + k * 90));
    palette.paletteAlpha = {0, 128, 255, 7};
    testing_support::PngLayout transparent = Png(10, 33, PNG_COLOR_TYPE_RGB, 8, 3);
    transparent.transparent = {transparent.samples[0], transparent.samples[1],
                               transparent.samples[2]};
    const struct {
        const char* name;
        testing_support::PngLayout layout;
    } cases[] = {
        {"gray 1", Png(21, 50, PNG_COLOR_TYPE_GRAY, 1, 1)},
        {"gray 16", Png(7, 31, PNG_COLOR_TYPE_GRAY, 16, 1)},
        {"gray alpha 8", Png(9, 17, PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2)},
        {"rgb 8", Png(101, 49, PNG_COLOR_TYPE_RGB, 8, 3)},
        {"rgb 16", Png(6, 20, PNG_COLOR_TYPE_RGB, 16, 3)},
        {"rgba 8", Png(33, 29, PNG_COLOR_TYPE_RGB_ALPHA, 8, 4)},
        {"rgba 16", Png(5, 12, PNG_COLOR_TYPE_RGB_ALPHA, 16, 4)},
        {"palette with tRNS", palette},
        {"rgb with tRNS", transparent},
        // Sizes where Adam7 passes are empty.
        {"rgb 8, 1 x 1", Png(1, 1, PNG_COLOR_TYPE_RGB, 8, 3)},
        {"rgba 8, 1 x 9", Png(1, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8, 4)},
        {"gray 8, 9 x 1", Png(9, 1, PNG_COLOR_TYPE_GRAY, 8, 1)},
        {"rgb 8, 3 x 2", Png(3, 2, PNG_COLOR_TYPE_RGB, 8, 3)},
        {"rgba 16, 2 x 5", Png(2, 5, PNG_COLOR_TYPE_RGB_ALPHA, 16, 4)},
    };
    for (const auto& c : cases)
        for (const int code : {16, 30, 300})
            for (const bool interlaced : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + ", method " + std::to_string(code) +
                             (interlaced ? ", interlaced" : ""));
                testing_support::PngLayout layout = c.layout;
                layout.interlaced = interlaced;
                testing_support::WriteFile(Path("in.png"), testing_support::BuildPng(layout));
                m_settings.method = pipeline::FindMethod(code);
                m_settings.levelCount = 5;
                const StreamResult result = stream::RenderFileStream(
                    Path("in.png"), Path("out.bmp"), image::OutputFormat::kBmp, m_settings,
                    code == 16 ? 48 : 4);
                ASSERT_EQ(result.kind, StreamResult::kDone) << result.message;
                EXPECT_EQ(testing_support::ReadFile(Path("out.bmp")),
                          WholePathBmp(Path("in.png"), m_settings));
            }
}

// An interlaced picture whose even lines take several huge pages, which go back to the system
// as the lines are given: the lines not yet given are untouched by that.
TEST_F(FileStreamTest, ALargeInterlacedPngStreamsTheWholePicturesBytes) {
    testing_support::PngLayout layout = Png(1501, 1500, PNG_COLOR_TYPE_RGB, 8, 3);
    layout.interlaced = true;
    testing_support::WriteFile(Path("in.png"), testing_support::BuildPng(layout));
    for (const int code : {16, 30}) {
        SCOPED_TRACE("method " + std::to_string(code));
        m_settings.method = pipeline::FindMethod(code);
        const StreamResult result = stream::RenderFileStream(Path("in.png"), Path("out.bmp"),
                                                             image::OutputFormat::kBmp, m_settings);
        ASSERT_EQ(result.kind, StreamResult::kDone) << result.message;
        EXPECT_EQ(testing_support::ReadFile(Path("out.bmp")),
                  WholePathBmp(Path("in.png"), m_settings));
    }
}

// JPEG codings the identity test leaves out stream with the whole-picture path's bytes too:
// chroma at full size, halved across, halved down, quartered across, and progressive at full size.
TEST_F(FileStreamTest, AJpegStreamsTheWholePicturesBytes) {
    const struct {
        const char* name;
        int h, v;
        bool progressive;
    } codings[] = {{"4:4:4", 1, 1, false},
                   {"4:2:2", 2, 1, false},
                   {"4:4:0", 1, 2, false},
                   {"4:1:1", 4, 1, false},
                   {"progressive 4:4:4", 1, 1, true}};
    const testing_support::WorkImage picture = testing_support::Awkward(77, 41, 5);
    for (const auto& c : codings)
        for (const int code : {16, 30, 300}) {
            SCOPED_TRACE(std::string(c.name) + ", method " + std::to_string(code));
            testing_support::JpegLayout layout;
            layout.hSampling = c.h;
            layout.vSampling = c.v;
            layout.progressive = c.progressive;
            layout.quality = 85;
            testing_support::WriteFile(Path("in.jpg"), testing_support::BuildJpeg(picture, layout));
            m_settings.method = pipeline::FindMethod(code);
            m_settings.levelCount = 5;
            const StreamResult result =
                stream::RenderFileStream(Path("in.jpg"), Path("out.bmp"), image::OutputFormat::kBmp,
                                         m_settings, code == 16 ? 48 : 5);
            ASSERT_EQ(result.kind, StreamResult::kDone) << result.message;
            EXPECT_EQ(testing_support::ReadFile(Path("out.bmp")),
                      WholePathBmp(Path("in.jpg"), m_settings));
        }
}

// A PNG or a baseline JPEG whose rows fail part of the way (cut short, or damaged in its coded
// data): the reason the whole-picture reader gives, the old output as it was, and no temporary.
TEST_F(FileStreamTest, AnInputThatFailsPartWayLeavesTheOldOutput) {
    const auto cut = [](std::vector<std::uint8_t> bytes, std::size_t size) {
        bytes.resize(size);
        return bytes;
    };
    const std::vector<std::uint8_t> png =
        testing_support::BuildPng(Png(300, 200, PNG_COLOR_TYPE_RGB, 8, 3));
    testing_support::PngLayout interlacedLayout = Png(300, 200, PNG_COLOR_TYPE_RGB_ALPHA, 8, 4);
    interlacedLayout.interlaced = true;
    const std::vector<std::uint8_t> interlaced = testing_support::BuildPng(interlacedLayout);
    testing_support::JpegLayout layout;
    layout.hSampling = layout.vSampling = 2;
    const std::vector<std::uint8_t> jpeg =
        testing_support::BuildJpeg(testing_support::Awkward(300, 200), layout);
    std::vector<std::uint8_t> damaged = jpeg;  // a marker where coded data should be
    damaged[damaged.size() * 3 / 4] = 0xFF;
    damaged[damaged.size() * 3 / 4 + 1] = 0xD9;
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"a PNG cut short", cut(png, png.size() * 2 / 3)},
        {"an interlaced PNG cut short", cut(interlaced, interlaced.size() * 2 / 3)},
        {"a JPEG cut short", cut(jpeg, jpeg.size() / 2)},
        {"a JPEG cut before its end marker", cut(jpeg, jpeg.size() - 2)},
        {"a JPEG with a marker in its coded data", damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::WriteFile(Path("in"), c.bytes);
        testing_support::WriteFile(Path("out.bmp"), {1, 2, 3});
        const StreamResult result = stream::RenderFileStream(
            Path("in"), Path("out.bmp"), image::OutputFormat::kBmp, m_settings, 10);
        EXPECT_EQ(result.kind, StreamResult::kCannotRead);
        image::CMyDIB picture;
        EXPECT_EQ(picture.Load(Path("in")), 0);
        EXPECT_EQ(result.message, picture.GetLastError().message);
        EXPECT_EQ(testing_support::ReadFile(Path("out.bmp")), (std::vector<std::uint8_t>{1, 2, 3}));
        EXPECT_EQ(Files(), (std::vector<std::string>{"in", "out.bmp"}));
    }
}

// ---- Netpbm in ----

// A Netpbm file: the header, then the raster as sample values, raw or as plain decimal numbers.
std::vector<std::uint8_t> Netpbm(int kind, int width, int height, int maxval) {
    std::string head = "P";
    head += std::to_string(kind);
    head += "\n# a comment\n";
    head += std::to_string(width);
    head += ' ';
    head += std::to_string(height);
    head += '\n';
    if (kind != 1 && kind != 4) {
        head += std::to_string(maxval);
        head += '\n';
    }
    std::vector<std::uint8_t> file(head.begin(), head.end());
    const int channels = kind == 3 || kind == 6 ? 3 : 1;
    std::uint32_t state = static_cast<std::uint32_t>(kind * 1000 + width);
    const auto next = [&state](int top) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(top + 1));
    };
    for (int y = 0; y < height; ++y) {
        if (kind == 4) {
            for (int b = 0; b < (width + 7) / 8; ++b)
                file.push_back(static_cast<std::uint8_t>(next(255)));
            continue;
        }
        for (int i = 0; i < width * channels; ++i) {
            const int v = next(kind == 1 ? 1 : maxval);
            if (kind <= 3) {
                const std::string text = std::to_string(v) + (i % 7 == 6 ? "\n" : " ");
                file.insert(file.end(), text.begin(), text.end());
            } else if (maxval > 255) {
                file.push_back(static_cast<std::uint8_t>(v >> 8));
                file.push_back(static_cast<std::uint8_t>(v & 255));
            } else {
                file.push_back(static_cast<std::uint8_t>(v));
            }
        }
    }
    return file;
}

// Netpbm pictures stream into a BMP with the bytes the whole-picture path writes: plain and raw,
// one and three channels, maxvals below, at and above 255, widths with fill bytes.
TEST_F(FileStreamTest, ANetpbmPictureStreamsTheWholePicturesBytes) {
    const struct {
        int kind, width, height, maxval;
    } cases[] = {{1, 13, 30, 1},   {2, 7, 21, 1000},  {3, 5, 9, 7},      {4, 19, 50, 1},
                 {5, 33, 40, 255}, {5, 6, 11, 65535}, {6, 101, 49, 255}, {6, 9, 20, 300}};
    for (const auto& c : cases)
        for (const int code : {16, 30, 300}) {
            std::string trace = "P";
            trace += std::to_string(c.kind);
            trace += " maxval " + std::to_string(c.maxval) + ", method " + std::to_string(code);
            SCOPED_TRACE(trace);
            testing_support::WriteFile(Path("in.pnm"), Netpbm(c.kind, c.width, c.height, c.maxval));
            m_settings.method = pipeline::FindMethod(code);
            m_settings.levelCount = 5;
            const StreamResult result =
                stream::RenderFileStream(Path("in.pnm"), Path("out.bmp"), image::OutputFormat::kBmp,
                                         m_settings, code == 16 ? 48 : 4);
            ASSERT_EQ(result.kind, StreamResult::kDone) << result.message;
            EXPECT_EQ(testing_support::ReadFile(Path("out.bmp")),
                      WholePathBmp(Path("in.pnm"), m_settings));
        }
}

// A raster that fails part of the way: the reason the Netpbm reader gives, and no output. A
// header that claims more than the file holds is refused before any row, by the whole path.
TEST_F(FileStreamTest, ANetpbmRasterThatFailsLeavesTheOldOutput) {
    std::vector<std::uint8_t> damaged = Netpbm(3, 20, 30, 255);
    damaged[damaged.size() / 2] = 'x';
    std::vector<std::uint8_t> claimsMore = Netpbm(6, 20, 30, 255);
    claimsMore.resize(claimsMore.size() / 2);
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        StreamResult::Kind kind;
    } cases[] = {{"a damaged sample", damaged, StreamResult::kCannotRead},
                 {"a short raster", claimsMore, StreamResult::kNotStreamed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::WriteFile(Path("in.pnm"), c.bytes);
        testing_support::WriteFile(Path("out.bmp"), {1, 2, 3});
        const StreamResult result = stream::RenderFileStream(
            Path("in.pnm"), Path("out.bmp"), image::OutputFormat::kBmp, m_settings, 4);
        EXPECT_EQ(result.kind, c.kind);
        image::CMyDIB picture;
        EXPECT_EQ(picture.Load(Path("in.pnm")), 0);
        if (c.kind == StreamResult::kCannotRead) {
            EXPECT_EQ(result.message, picture.GetLastError().message);
        }
        EXPECT_EQ(testing_support::ReadFile(Path("out.bmp")), (std::vector<std::uint8_t>{1, 2, 3}));
        EXPECT_EQ(Files(), (std::vector<std::string>{"in.pnm", "out.bmp"}));
    }
}

// ---- Netpbm out ----

// PBM, PGM and PPM stream too, with the whole-picture path's bytes; a result the format cannot
// hold (which shows only at its end) is refused with the whole-picture path's reason, and the
// old output stays.
TEST_F(FileStreamTest, NetpbmOutputsStreamTheWholePicturesBytesOrItsRefusal) {
    testing_support::WriteFile(Path("in.bmp"),
                               testing_support::BuildBmp(testing_support::Awkward(37, 101, 4)));
    const struct {
        int code;
        bool gray;
    } methods[] = {{30, false}, {16, false}, {300, true}, {201, false}};
    for (const auto& m : methods)
        for (const image::OutputFormat format :
             {image::OutputFormat::kPbm, image::OutputFormat::kPgm, image::OutputFormat::kPpm}) {
            SCOPED_TRACE(std::to_string(m.code) + (m.gray ? " gray " : " ") +
                         std::string(image::FormatName(format)));
            m_settings.method = pipeline::FindMethod(m.code);
            m_settings.gray = m.gray;
            m_settings.levelCount = 5;
            image::CMyDIB picture;
            ASSERT_EQ(picture.Load(Path("in.bmp")), 1);
            ASSERT_EQ(pipeline::ProcessPicture(picture, m_settings), pipeline::Applied::kRan);
            const image::EncodedFile whole = image::EncodePicture(picture, format);
            testing_support::WriteFile(Path("out"), {1, 2, 3});
            const StreamResult result = stream::RenderFileStream(
                Path("in.bmp"), Path("out"), format, m_settings, m.code == 16 ? 48 : 7);
            if (whole.refusal.empty()) {
                ASSERT_EQ(result.kind, StreamResult::kDone) << result.message;
                EXPECT_EQ(testing_support::ReadFile(Path("out")), whole.bytes);
                EXPECT_EQ(result.fileBytes, whole.bytes.size());
            } else {
                EXPECT_EQ(result.kind, StreamResult::kRefused);
                EXPECT_EQ(result.message, whole.refusal);
                EXPECT_EQ(testing_support::ReadFile(Path("out")),
                          (std::vector<std::uint8_t>{1, 2, 3}));
            }
            EXPECT_EQ(Files(), (std::vector<std::string>{"in.bmp", "out"}));
        }
}

}  // namespace
