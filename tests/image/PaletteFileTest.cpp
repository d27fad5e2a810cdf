// Palette files: each kind told by its content, the worked examples, and every refusal with the
// line it names.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "image/PaletteFile.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/PngBuilder.h"
#include "tests/support/TestPictures.h"

namespace {

using Colours = std::vector<std::uint32_t>;

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// A colour's three bytes, red first, onto out.
template <typename T>
void PutRgb(std::uint32_t c, std::vector<T>& out) {
    // Shifts of 16, 8 and 0 take red, green and blue in turn: 0xFF0000 gives 255, 0, 0. The
    // element type is a template parameter because palettes hold bytes and samples hold 16-bit
    // values.
    for (const int shift : {16, 8, 0}) out.push_back(static_cast<T>(c >> shift & 0xFF));
}

TEST(PaletteFileTest, GimpAndHexTextsGiveTheirColoursInOrder) {
    // Besides the plain forms, the texts hold CRLF line ends, a byte order mark, spaces around a
    // header or colour, a GIMP colour without a name, an opaque FF in front of RRGGBB and a last
    // line with no line end.
    const struct {
        const char* text;
        Colours colours;
    } cases[] = {
        {"GIMP Palette\r\nName: Inky pHAT\r\nColumns: 1\r\n#\r\n255 255 255\tUntitled\r\n"
         "  0   0   0\tUntitled\r\n\r\n255   0   0 Red ink\r\n",
         {0xFFFFFF, 0x000000, 0xFF0000}},
        {"\xEF\xBB\xBFGIMP Palette  \n1 2 3\n", {0x010203}},
        {"; paint.net palette\nFF112233\n  #aabbcc  \n\n0f380f", {0x112233, 0xAABBCC, 0x0F380F}},
        {"000000\nffffff\n000000\n", {0x000000, 0xFFFFFF, 0x000000}},  // duplicates kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const image::PaletteFileResult result = image::ParsePaletteText(c.text);
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.colours, c.colours);
    }
}

std::string Lines(const std::string& header, const std::string& line, int count) {
    std::string text = header;
    for (int i = 0; i < count; ++i) text += line;
    return text;
}

TEST(PaletteFileTest, RefusalsNameTheirLine) {
    // The texts are std::string, as some are built by Lines. Several cases sit just past a rule:
    // 256 is one above the highest value, 80112233 has an alpha other than FF, and #FF112233 joins
    // two forms that are allowed only apart.
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"GIMP palette\n0 0 0\n", "line 1: not 'GIMP Palette'"},
        {"GIMP Palette\n0 0\n", "line 2: not three numbers 0..255 and a name"},
        {"GIMP Palette\n# a\n0 0 256\n", "line 3: not three numbers 0..255 and a name"},
        {"GIMP Palette\n0 0 0x\n", "line 2: not three numbers 0..255 and a name"},
        {"GIMP Palette\n-1 0 0\n", "line 2: not three numbers 0..255 and a name"},
        {Lines("GIMP Palette\n", "1 2 3\n", 257), "line 258: more than 256 colours"},
        {"GIMP Palette\nName: x\n# only comments\n", "no colours"},
        {"12345\n", "line 1: not a colour RRGGBB, #RRGGBB or FFRRGGBB"},
        {"000000\n#1234567\n", "line 2: not a colour RRGGBB, #RRGGBB or FFRRGGBB"},
        {"80112233\n", "line 1: not a colour RRGGBB, #RRGGBB or FFRRGGBB"},
        {"#FF112233\n", "line 1: not a colour RRGGBB, #RRGGBB or FFRRGGBB"},
        {"red\n", "line 1: not a colour RRGGBB, #RRGGBB or FFRRGGBB"},
        {"12 34 56\n", "line 1: not a colour RRGGBB, #RRGGBB or FFRRGGBB"},
        {Lines("", "abcdef\n", 257), "line 257: more than 256 colours"},
        {"", "no colours"},
        {"; nothing\n\n", "no colours"},
    };
    for (const auto& c : cases) {
        // The start of the text is enough to tell the case; the ones built by Lines run to 257
        // lines.
        SCOPED_TRACE(c.text.substr(0, 40));
        const image::PaletteFileResult result = image::ParsePaletteText(c.text);
        EXPECT_EQ(result.error, c.error);
        // A refusal gives no colours at all, even where 256 good lines came before the bad one.
        EXPECT_TRUE(result.colours.empty());
    }
    // 256 colours are a palette.
    EXPECT_EQ(image::ParsePaletteText(Lines("GIMP Palette\n", "1 2 3\n", 256)).colours.size(),
              256u);
}

// Gives each test a folder of its own for the files it writes. The folder is made when the fixture
// is constructed, before the test's body, and removed with all its files in TearDown.
class PaletteFilePictureTest : public ::testing::Test {
protected:
    // Returns the full path, since the errors of ReadPaletteFile begin with the path it was given
    // and the tests compare the whole message.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = (m_dir / name).string();
        testing_support::WriteFile(path, bytes);
        return path;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::filesystem::path m_dir = [] {
        // The process number keeps test programs that run at the same time out of each other's
        // folder. Tests within one process run in turn, so they can share the name.
        auto dir = std::filesystem::temp_directory_path() /
                   ("quenby-palette-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir;
    }();
};

// Rows red, black, red / blue, black, white, as a BMP, an RGB PNG and an indexed PNG whose
// table lists the colours in another order: the pixels decide, in raster order.
TEST_F(PaletteFilePictureTest, APicturesColoursInRasterOrder) {
    const std::uint32_t pixels[6] = {0xFF0000, 0x000000, 0xFF0000, 0x0000FF, 0x000000, 0xFFFFFF};
    testing_support::WorkImage work = testing_support::Uniform(3, 2, {0, 0, 0});
    testing_support::PngLayout rgb{3, 2, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, {}, {}};
    testing_support::PngLayout indexed{3, 2, PNG_COLOR_TYPE_PALETTE, 8, false, {}, {}, {}, {}};
    // In this order the six pixels become the indices 3, 2, 3, 1, 2, 0. A reader that returned the
    // table itself would start with white instead of red.
    const std::uint32_t table[4] = {0xFFFFFF, 0x0000FF, 0x000000, 0xFF0000};
    for (const std::uint32_t c : table) PutRgb(c, indexed.palette);
    for (int i = 0; i < 6; ++i) {
        const std::uint32_t c = pixels[i];
        // A work image pixel is blue first, so the low byte of c leads; PutRgb below writes the
        // same colour red first for the PNG.
        work.Set(i % 3, i / 3,
                 {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                  static_cast<std::uint8_t>(c >> 16)});
        PutRgb(c, rgb.samples);
        indexed.samples.push_back(
            static_cast<std::uint16_t>(std::find(std::begin(table), std::end(table), c) - table));
    }
    // Each colour stands where it first appears and the later red and black are dropped, unlike in
    // a text palette, which keeps its repeats.
    const Colours expected = {0xFF0000, 0x000000, 0x0000FF, 0xFFFFFF};
    // The third file has no extension, so only its content can tell that it is a PNG.
    for (const std::string& path : {Write("a.bmp", testing_support::BuildBmp(work)),
                                    Write("b.png", testing_support::BuildPng(rgb)),
                                    Write("c", testing_support::BuildPng(indexed))}) {
        SCOPED_TRACE(path);
        const image::PaletteFileResult result = image::ReadPaletteFile(path);
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.colours, expected);
    }
}

TEST_F(PaletteFilePictureTest, PicturesOfMoreThan256ColoursAndMissingFilesAreRefused) {
    // One row in which every pixel has its own colour: blue holds the low byte of x and green the
    // high one, so x = 256 gives green 1 and does not repeat x = 0. The count is therefore exact
    // on both sides of the limit of 256.
    const auto withColours = [](int count) {
        return testing_support::Generate(count, 1, [](int x, int) {
            return testing_support::Bgr{static_cast<std::uint8_t>(x),
                                        static_cast<std::uint8_t>(x >> 8), 7};
        });
    };
    const std::string many = Write("many.bmp", testing_support::BuildBmp(withColours(257)));
    EXPECT_EQ(image::ReadPaletteFile(many).error, many + ": the picture has more than 256 colours");
    const std::string enough = Write("enough.bmp", testing_support::BuildBmp(withColours(256)));
    EXPECT_EQ(image::ReadPaletteFile(enough).colours.size(), 256u);
    // Text errors carry the file's name; a file that is not there says so.
    const std::string text = Write("p.hex", Bytes("red\n"));
    EXPECT_EQ(image::ReadPaletteFile(text).error,
              text + ": line 1: not a colour RRGGBB, #RRGGBB or FFRRGGBB");
    // The folder exists but nothing was written under this name, so it is the file itself that is
    // missing.
    const std::string missing = (m_dir / "missing.gpl").string();
    EXPECT_EQ(image::ReadPaletteFile(missing).error, missing + ": cannot be read");
    EXPECT_TRUE(image::ReadPaletteFile(missing).colours.empty());
}

}  // namespace
