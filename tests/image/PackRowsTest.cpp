// Rows packed as they come, in bands, end as PackPicture packs the whole picture, byte for byte,
// whether the colours foreseen all came, only some did, or a row held one outside them.
#include <gtest/gtest.h>

#include <set>

#include "image/PackPicture.h"
#include "image/PackRows.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::Bgr;

// Possible colours as pipeline::PossibleColours gives them.
image::PictureColours Grays(std::vector<std::uint8_t> values) {
    image::PictureColours colours;
    // Only 0 followed by 255 sets the flag; the same two grays in another order, or with a third,
    // clear it.
    colours.blackAndWhite = values == std::vector<std::uint8_t>{0, 255};
    // Multiplying by 0x010101 puts the value in all three channels, so 128 becomes 0x808080. The
    // palette keeps the order and the repeats it is given, which the case of grays out of order
    // and twice relies on.
    for (const std::uint8_t v : values) colours.palette.push_back(v * 0x010101u);
    return colours;
}

image::PictureColours ManyColours() {
    image::PictureColours colours;
    colours.blackAndWhite = colours.gray = false;
    return colours;
}

TEST(PackRowsTest, BandsEndAsTheWholePicturePacks) {
    // Eight values a channel: 512 combinations, foreseen past 256 colours.
    image::ChannelValues eight{};
    // Marks 0, 36, 72 and so on to 252, the same in each channel. 7 is not among them, so a
    // channel of 7 was not foreseen.
    for (int v = 0; v < 256; v += 36) eight[0][v] = eight[1][v] = eight[2][v] = 1;
    const auto gray = [](int v) { return Bgr{std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)}; };
    struct Case {
        const char* what;
        std::optional<image::PictureColours> possible;
        std::function<Bgr(int, int)> pixel;
    };
    const Case cases[] = {
        {"black and white", Grays({0, 255}),
         [&](int x, int y) { return gray((x * y) % 3 ? 255 : 0); }},
        {"white alone", Grays({0, 255}), [&](int, int) { return gray(255); }},
        {"a gray past the first band", Grays({0, 255}),
         [&](int x, int y) { return gray(y == 40 && x == 5 ? 128 : (x + y) % 2 * 255); }},
        {"three of five grays", Grays({0, 64, 128, 192, 255}),
         [&](int x, int y) { return gray((x + 2 * y) % 3 * 64); }},
        {"grays foreseen out of order and twice", Grays({255, 128, 0, 128}),
         [&](int x, int y) { return gray((x * 3 + y) % 3 * 128 - (x * 3 + y) % 3 / 2); }},
        {"five of eight grays, as many bits", Grays({0, 36, 72, 108, 144, 180, 216, 252}),
         [&](int x, int y) { return gray((x + y) % 5 * 72 % 252); }},
        {"eight levels", ManyColours(),
         [](int x, int y) {
             // Blue follows x and green y, and red follows from both, so only 8 x 8 = 64 colours
             // come of the 512 foreseen.
             return Bgr{std::uint8_t(x % 8 * 36), std::uint8_t(y % 8 * 36),
                        std::uint8_t((x + y) % 8 * 36)};
         }},
        {"eight levels, two of them red", ManyColours(),
         [](int x, int y) {
             return Bgr{std::uint8_t(x % 8 * 36), std::uint8_t(y % 8 * 36),
                        std::uint8_t((x + y) % 2 * 36)};
         }},
        {"a level outside them", ManyColours(),
         [](int x, int y) {
             // Row 50 alone has green 7. With bands of 17 it is the last row of the third band, so
             // rows already packed must still come out right.
             return Bgr{std::uint8_t(x % 8 * 36), std::uint8_t(y == 50 ? 7 : y % 8 * 36), 0};
         }},
        {"nothing foreseen", std::nullopt,
         [](int x, int y) {
             // 7x stays within 252 and 3y within 180, so no byte wraps and the 37 x 61 = 2257
             // pixels all differ.
             return Bgr{std::uint8_t(x * 7), std::uint8_t(y * 3), std::uint8_t(x ^ y)};
         }},
    };
    for (const Case& c : cases) {
        // One row at a time; 17, which leaves a last band of 10 rows; and 64, which takes all 61
        // rows at once.
        for (const int band : {1, 17, 64}) {
            SCOPED_TRACE(testing::Message() << c.what << ", bands of " << band);
            const testing_support::WorkImage work = testing_support::Generate(37, 61, c.pixel);
            image::RowPacker packer(37, 61, c.possible, eight);
            // Bands go in from the top down. The work image has no padding between rows, so band
            // top starts 3 * 37 * top bytes in.
            for (int top = 0; top < 61; top += band)
                packer.Add(work.bytes.data() + 3 * 37 * top, std::min(band, 61 - top));
            const surface::PackedPicture packed = packer.Finish();
            const surface::PackedPicture whole =
                image::PackPicture(work.bytes.data(), 37, 61, nullptr);
            EXPECT_EQ(packed.depth, whole.depth);
            EXPECT_EQ(packed.palette, whole.palette);
            EXPECT_EQ(packed.channelValues, whole.channelValues);
            EXPECT_EQ(packed.bytes, whole.bytes);
            // The distinct colours are counted here straight from the pixels, so the packer's own
            // count is checked against something it did not compute.
            std::set<std::uint32_t> colours;
            for (std::size_t i = 0; i < work.bytes.size(); i += 3)
                colours.insert(image::ColourAt(work.bytes.data() + i));
            EXPECT_EQ(packer.Colours(), colours.size());
        }
    }
}

}  // namespace
