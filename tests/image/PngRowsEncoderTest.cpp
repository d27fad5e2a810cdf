// A PNG written a band of rows at a time is the whole-picture writer's file, however the bands
// cut the compression strips and on any thread count, and libpng reads it back with its
// checksums; a checked form refuses a pixel it cannot hold.
#include <gtest/gtest.h>

#include <vector>

#include "image/ColourSurvey.h"
#include "image/PngWriter.h"
#include "image/StoredRows.h"
#include "parallel/ThreadPool.h"
#include "tests/support/IndependentDecoders.h"
#include "tests/support/TestPictures.h"

namespace {

using image::PngRowsEncoder;
using testing_support::Bgr;
using testing_support::WorkImage;

// A work image's rows stored bottom line first, as the encoders take them.
struct Stored {
    explicit Stored(const WorkImage& work) : stride(3 * static_cast<std::size_t>(work.width) + 1) {
        bytes.assign(stride * static_cast<std::size_t>(work.height), 0xEE);
        for (int y = 0; y < work.height; ++y)
            std::copy_n(work.bytes.data() + 3 * static_cast<std::size_t>(work.width) * y,
                        3 * work.width,
                        bytes.data() + stride * static_cast<std::size_t>(work.height - 1 - y));
        rows = {work.width, work.height, stride, bytes.data()};
    }
    // Lines top..top + count − 1, copied into place as the stream's bands are: nothing beside
    // them is the picture's.
    image::StoredRows Band(std::int32_t top, std::int32_t count) {
        const std::uint8_t* from = rows.Line(top + count - 1);
        band.assign(from, from + stride * static_cast<std::size_t>(count));
        return {rows.width, count, stride, band.data()};
    }
    std::size_t stride;
    std::vector<std::uint8_t> bytes;
    image::StoredRows rows;
    std::vector<std::uint8_t> band;
};

// Every band but the last bandRows high.
std::vector<std::uint8_t> Encoded(Stored& stored, const image::PictureColours& colours,
                                  std::int32_t bandRows, parallel::ThreadPool* pool,
                                  bool checked = true) {
    PngRowsEncoder encoder(stored.rows.width, stored.rows.height, colours, pool, checked);
    EXPECT_EQ(encoder.Refusal(), "");
    std::vector<std::uint8_t> file = encoder.Header();
    for (std::int32_t top = 0; top < stored.rows.height; top += bandRows)
        EXPECT_EQ(encoder.Add(stored.Band(top, std::min(bandRows, stored.rows.height - top)), file),
                  PngRowsEncoder::Added::kDone);
    return file;
}

WorkImage EightColours(int width, int height) {
    return testing_support::Generate(width, height, [](int x, int y) {
        const int k = (x * 5 + y) % 8;
        return Bgr{static_cast<std::uint8_t>(k & 1 ? 255 : 0),
                   static_cast<std::uint8_t>(k & 2 ? 255 : 0),
                   static_cast<std::uint8_t>(k & 4 ? 255 : 0)};
    });
}

// Every form, with strips of many rows (1-bit) and of a few (RGB); bands of one row, of a few
// that end inside a strip, of more than a strip, and the whole picture.
TEST(PngRowsEncoderTest, AnyBandsGiveTheWholePicturesFile) {
    const WorkImage pictures[] = {
        testing_support::Generate(301, 1900,
                                  [](int x, int y) {
                                      return (x ^ y) % 3 ? Bgr{255, 255, 255} : Bgr{0, 0, 0};
                                  }),
        EightColours(301, 1100),
        testing_support::RandomBytes(300, 200, 7),
        testing_support::Gray(1, 1, 128),
        testing_support::Awkward(37, 23),
    };
    parallel::ThreadPool pool(3);
    for (const WorkImage& picture : pictures) {
        Stored stored(picture);
        const image::PictureColours colours = image::SurveyColours(stored.rows, nullptr);
        const image::EncodedFile whole = image::EncodePng(stored.rows, colours, nullptr);
        ASSERT_EQ(whole.refusal, "");
        SCOPED_TRACE(testing::PrintToString(testing_support::PngFormOf(whole.bytes).colourType));
        const std::optional<WorkImage> back = testing_support::ReadPng(whole.bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->bytes, picture.bytes);
        for (const std::int32_t bandRows : {1, 7, 48, 317, picture.height})
            for (parallel::ThreadPool* threads :
                 {static_cast<parallel::ThreadPool*>(nullptr), &pool}) {
                SCOPED_TRACE(std::to_string(bandRows) + " rows a band");
                EXPECT_EQ(Encoded(stored, colours, bandRows, threads), whole.bytes);
            }
    }
}

// A pixel whose colour the form lacks, in the first band or a later one: nothing more is taken.
TEST(PngRowsEncoderTest, ACheckedFormRefusesAColourItCannotHold) {
    image::PictureColours blackWhite;
    image::PictureColours grays{false, true, {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}};
    image::PictureColours eight{false, false, {}};
    for (std::uint32_t k = 0; k < 8; ++k)
        eight.palette.push_back((k & 4 ? 0xFF0000 : 0) | (k & 2 ? 0xFF00 : 0) | (k & 1 ? 0xFF : 0));
    // Channel values that combine into colours the palette lacks.
    image::PictureColours some{false, false, {0x000000, 0x0000FF, 0xFF0000}};
    const struct {
        const char* name;
        const image::PictureColours& colours;
        Bgr fits, lacked;
    } cases[] = {
        {"black and white, a gray", blackWhite, {255, 255, 255}, {128, 128, 128}},
        {"black and white, a colour", blackWhite, {0, 0, 0}, {0, 0, 255}},
        {"grays, a colour of their values", grays, {85, 85, 85}, {85, 170, 85}},
        {"grays, another value", grays, {170, 170, 170}, {84, 84, 84}},
        {"every combination, another value", eight, {0, 255, 0}, {0, 254, 0}},
        {"some combinations, another one", some, {255, 0, 0}, {255, 0, 255}},
    };
    for (const auto& c : cases)
        for (const int at : {0, 9}) {
            SCOPED_TRACE(std::string(c.name) + " on line " + std::to_string(at));
            WorkImage picture = testing_support::Uniform(10, 12, c.fits);
            Stored fitting(picture);
            EXPECT_EQ(testing_support::ReadPng(Encoded(fitting, c.colours, 4, nullptr))->bytes,
                      picture.bytes);
            picture.Set(3, at, c.lacked);
            Stored stored(picture);
            PngRowsEncoder encoder(10, 12, c.colours, nullptr, true);
            std::vector<std::uint8_t> file;
            PngRowsEncoder::Added added = PngRowsEncoder::Added::kDone;
            for (std::int32_t top = 0; top < 12 && added == PngRowsEncoder::Added::kDone; top += 4)
                added = encoder.Add(stored.Band(top, 4), file);
            EXPECT_EQ(added, PngRowsEncoder::Added::kOutsideForm);
            EXPECT_EQ(encoder.Add(stored.Band(0, 4), file), PngRowsEncoder::Added::kOutsideForm);
        }
}

TEST(PngRowsEncoderTest, APictureWithoutPixelsIsRefused) {
    const PngRowsEncoder encoder(0, 5, {}, nullptr, true);
    EXPECT_EQ(encoder.Refusal(), "a PNG file cannot hold a picture without pixels (0 x 5)");
}

}  // namespace
