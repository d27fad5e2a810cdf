// EXIF orientation: the parser against malformed blocks, and every orientation of a JPEG and a
// PNG seen as meant, with six flat blocks whose places show each turn and mirror.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "image/ExifOrientation.h"
#include "image/HeaderFacts.h"
#include "image/JpegReader.h"
#include "image/MyDIB.h"
#include "platform/MemoryFile.h"
#include "tests/support/JpegBuilder.h"
#include "tests/support/PngBuilder.h"
#include "tests/support/ReadBack.h"

namespace {

using testing_support::Bgr;
using testing_support::WorkImage;

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(ExifOrientation, ReadsTheTagInEitherByteOrder) {
    for (const bool bigEndian : {true, false})
        for (int value = 1; value <= 8; ++value) {
            EXPECT_EQ(
                image::TiffOrientation(testing_support::TiffWithOrientation(value, bigEndian)),
                value);
            EXPECT_EQ(image::JpegApp1Orientation(testing_support::ExifApp1(value, bigEndian)),
                      value);
        }
}

TEST(ExifOrientation, AnythingMalformedIsTheStoredOrientation) {
    const std::vector<std::uint8_t> good = testing_support::TiffWithOrientation(6, true);
    // Cut anywhere before the orientation entry's end (8 header, 2 count, 2 × 12 entries).
    for (std::size_t size = 0; size < 34; ++size)
        EXPECT_EQ(image::TiffOrientation({good.data(), size}), 1) << size << " bytes";
    const auto patched = [&good](std::size_t at, std::vector<std::uint8_t> bytes) {
        std::vector<std::uint8_t> copy = good;
        std::copy(bytes.begin(), bytes.end(), copy.begin() + static_cast<std::ptrdiff_t>(at));
        return copy;
    };
    const struct {
        const char* name;
        std::vector<std::uint8_t> block;
    } cases[] = {
        {"value 0", testing_support::TiffWithOrientation(0, true)},
        {"value 9", testing_support::TiffWithOrientation(9, false)},
        {"no byte order", patched(0, Bytes("XX"))},
        {"not 42", patched(2, {0, 43})},
        {"directory past the end", patched(4, {0, 0, 1, 0})},
        {"directory offset wraps", patched(4, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"more entries than bytes, none the tag",
         patched(8, {0xFF, 0xFF, 0x01, 0x00, 0, 4, 0, 0, 0, 1, 0, 0, 2, 0x80, 0x01, 0x13})},
        {"a LONG, not a SHORT", patched(24, {0, 4})},
        {"two values", patched(26, {0, 0, 0, 2})},
    };
    for (const auto& c : cases) EXPECT_EQ(image::TiffOrientation(c.block), 1) << c.name;
    // APP1 holds XMP too; and "Exif" must be followed by its two NULs.
    std::vector<std::uint8_t> xmp = Bytes(std::string("http://ns.adobe.com/xap/1.0/", 29));
    EXPECT_EQ(image::JpegApp1Orientation(xmp), 1);
    std::vector<std::uint8_t> noNuls = testing_support::ExifApp1(6);
    noNuls[5] = 'x';
    EXPECT_EQ(image::JpegApp1Orientation(noNuls), 1);
}

// Six flat 8 × 8 blocks, A B C over D E F: a JPEG keeps them nearly exact at full quality.
constexpr Bgr kBlocks[6] = {{0, 0, 255},   {0, 255, 0},   {255, 0, 0},
                            {0, 255, 255}, {255, 0, 255}, {255, 255, 255}};

WorkImage Blocks() {
    return testing_support::Generate(24, 16,
                                     [](int x, int y) { return kBlocks[y / 8 * 3 + x / 8]; });
}

// The picture's blocks as letters, a row per line of blocks ("AD/BE/CF"), each block known by
// the colour its centre is nearest.
std::string Layout(const WorkImage& picture) {
    std::string text;
    for (int by = 0; by < picture.height / 8; ++by) {
        if (by > 0) text += '/';
        for (int bx = 0; bx < picture.width / 8; ++bx) {
            const Bgr p = picture.At(bx * 8 + 4, by * 8 + 4);
            int best = 0, bestDistance = 1 << 30;
            for (int i = 0; i < 6; ++i) {
                const int db = p.b - kBlocks[i].b, dg = p.g - kBlocks[i].g, dr = p.r - kBlocks[i].r;
                if (db * db + dg * dg + dr * dr < bestDistance)
                    best = i, bestDistance = db * db + dg * dg + dr * dr;
            }
            text += static_cast<char>('A' + best);
        }
    }
    return text;
}

// Each orientation as a person sees the stored "ABC/DEF" once it is set upright.
const char* const kUpright[9] = {
    nullptr,    "ABC/DEF",  "CBA/FED",  "FED/CBA",  "DEF/ABC",
    "AD/BE/CF", "DA/EB/FC", "FC/EB/DA", "CF/BE/AD",
};

std::vector<std::uint8_t> JpegWith(int orientation) {
    testing_support::JpegLayout layout;
    layout.app1 = testing_support::ExifApp1(orientation, orientation % 2 == 0);
    return testing_support::BuildJpeg(Blocks(), layout);
}

std::vector<std::uint8_t> PngWith(int orientation) {
    testing_support::PngLayout layout;
    layout.width = 24;
    layout.height = 16;
    layout.colourType = PNG_COLOR_TYPE_RGB;
    const WorkImage blocks = Blocks();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            const Bgr p = blocks.At(x, y);
            layout.samples.insert(layout.samples.end(), {p.r, p.g, p.b});
        }
    return testing_support::InsertPngChunk(
        testing_support::BuildPng(layout), "eXIf",
        testing_support::TiffWithOrientation(orientation, orientation % 2 == 1));
}

WorkImage Read(const std::vector<std::uint8_t>& bytes, bool keep) {
    image::CMyDIB picture;
    picture.KeepStoredOrientation(keep);
    platform::MemoryFile file(bytes);
    EXPECT_EQ(picture.Read(file), 1) << picture.GetLastError().message;
    picture.BitsToWork();
    WorkImage work{picture.GetWidth(), picture.GetHeight(), {}};
    work.bytes.assign(picture.GetWork(),
                      picture.GetWork() + std::size_t{3} * work.width * work.height);
    return work;
}

TEST(ExifOrientation, EveryOrientationIsSetUprightOnReadingUnlessKept) {
    for (int orientation = 1; orientation <= 8; ++orientation)
        for (const auto& [format, bytes] :
             {std::pair{"JPEG", JpegWith(orientation)}, std::pair{"PNG", PngWith(orientation)}}) {
            SCOPED_TRACE(std::string(format) + " orientation " + std::to_string(orientation));
            EXPECT_EQ(Layout(Read(bytes, false)), kUpright[orientation]);
            EXPECT_EQ(Layout(Read(bytes, true)), "ABC/DEF");
        }
}

TEST(ExifOrientation, ATurnedJpegIsNotStreamedAndItsRowsSayWhy) {
    for (const int orientation : {1, 6}) {
        const std::vector<std::uint8_t> jpeg = JpegWith(orientation);
        const image::HeaderFacts facts =
            image::JpegHeaderFacts([&jpeg](std::uint64_t at, std::uint8_t* out, std::size_t n) {
                if (at >= jpeg.size()) return std::size_t{0};
                n = std::min<std::size_t>(n, jpeg.size() - at);
                std::memcpy(out, jpeg.data() + at, n);
                return n;
            });
        EXPECT_TRUE(facts.known);
        EXPECT_EQ(facts.streams, orientation == 1);
        platform::MemoryFile file(jpeg);
        image::JpegRows rows(file);
        ASSERT_TRUE(rows.Ok());
        EXPECT_EQ(rows.Orientation(), orientation);
    }
}

}  // namespace
