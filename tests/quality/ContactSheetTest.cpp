// The contact sheet: tiles are exactly the zoomed crops, captions ink only their bands, and every
// refusal says why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "halftone/Halftone.h"
#include "image/MyDIB.h"
#include "sheet/ContactSheet.h"
#include "sheet/SheetFile.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::Bgr;
using testing_support::WorkImage;

// Composes sheets from three small pictures and checks the resulting pixels, rectangles, caption
// texts and error messages. Pictures owns the image bytes, Entries points the composer at them,
// and Of gives the same pictures by index so a tile can be compared with its source. Compose fixes
// the picture size at 41 by 29, and SheetPixel and Inside read the result back. Success is an
// empty error string, which the tests assert before they look into a sheet. The remaining tests
// exercise the default crop, the crop parser, the caption text and the PNG writer directly.
bool Inside(const sheet::Rect& r, int x, int y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

Bgr SheetPixel(const sheet::Sheet& s, int x, int y) {
    // Rows follow each other without padding, three bytes a pixel. The cast comes before the
    // multiplication so that the offset is computed in size_t; x and y are not checked.
    const std::uint8_t* p = &s.work[3 * (static_cast<std::size_t>(y) * s.width + x)];
    return Bgr{p[0], p[1], p[2]};
}

// Member order matters: dithered is initialised as a copy of original, so original must be
// declared before it. The constructor then dithers that copy in place and leaves original as it
// was.
struct Pictures {
    WorkImage original = testing_support::Awkward(41, 29);
    WorkImage dithered = original;
    WorkImage noise = testing_support::RandomBytes(41, 29, 3);
    Pictures() { halftone::FloydSteinbergRgb3Bit(dithered.data(), 41, 29); }

    // The entries hold raw pointers into this object's images, so the Pictures must outlive every
    // use of them.
    std::vector<sheet::SheetEntry> Entries() const {
        quality::Figures f;
        f.eyePsnr = 31.5;
        f.ssim = 0.75;
        f.tone = -1.25;
        return {{original.bytes.data(), "Original", 0, std::nullopt},
                {dithered.bytes.data(), "FS RGB 3bit", 2, f},
                {noise.bytes.data(), "Noise", 256, f}};
    }
    // The index order must stay that of Entries, since tile i is compared with picture i.
    const WorkImage& Of(std::size_t i) const {
        return i == 0 ? original : i == 1 ? dithered : noise;
    }
};

sheet::SheetResult Compose(const std::vector<sheet::SheetEntry>& entries,
                           const sheet::SheetOptions& options) {
    return sheet::ComposeSheet(41, 29, entries, options);
}

TEST(ContactSheet, TilesAreTheZoomedCropsInAGrid) {
    const Pictures pictures;
    sheet::SheetOptions options;
    // Offsets and sides all differ, so swapping x with y or width with height would show. At zoom
    // 3 the 13 by 9 crop becomes a 39 by 27 tile.
    options.crop = sheet::Rect{5, 7, 13, 9};
    options.zoom = 3;
    const sheet::SheetResult result = Compose(pictures.Entries(), options);
    ASSERT_EQ("", result.error);
    const sheet::Sheet& s = result.sheet;
    ASSERT_EQ(3u, s.tiles.size());
    EXPECT_EQ(s.crop, *options.crop);
    // Two columns for three pictures: the third tile starts the second row, under the first.
    EXPECT_EQ(s.tiles[0].y, s.tiles[1].y);
    EXPECT_LT(s.tiles[0].x, s.tiles[1].x);
    EXPECT_EQ(s.tiles[0].x, s.tiles[2].x);
    // Tile 2 must start below the last row of caption 0: a band at y 60 with height 20 ends at row
    // 79, so 80 is the first value that passes.
    EXPECT_GT(s.tiles[2].y, s.captions[0].y + s.captions[0].height - 1);
    for (std::size_t i = 0; i < s.tiles.size(); ++i) {
        SCOPED_TRACE(i);
        const sheet::Rect& t = s.tiles[i];
        ASSERT_EQ(39, t.width);
        ASSERT_EQ(27, t.height);
        // These bounds are asserts because the loop below reads the sheet's bytes without a check
        // of its own.
        ASSERT_LE(t.x + t.width, s.width);
        ASSERT_LE(t.y + t.height, s.height);
        // Each crop pixel must fill a 3 by 3 block: tile columns 0 to 2 show picture column 5, and
        // the last column, 38, shows 5 + 12 = 17.
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x)
                ASSERT_EQ(pictures.Of(i).At(5 + x / 3, 7 + y / 3), SheetPixel(s, t.x + x, t.y + y))
                    << x << "," << y;
    }
}

TEST(ContactSheet, CaptionsInkTheirBandsOnly) {
    const Pictures pictures;
    const sheet::SheetResult result = Compose(pictures.Entries(), sheet::SheetOptions());
    ASSERT_EQ("", result.error);
    const sheet::Sheet& s = result.sheet;
    std::vector<int> ink(s.tiles.size(), 0);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            bool inTile = false;
            for (const sheet::Rect& t : s.tiles) inTile = inTile || Inside(t, x, y);
            // Anything that is not pure white counts as ink, so the soft grey edges of letters are
            // caught as well. No entry here has a tone curve, so no plot adds ink of its own.
            if (inTile || SheetPixel(s, x, y) == Bgr{255, 255, 255}) continue;
            // The search ends at captions.size() when no band holds the pixel, which the assert
            // reports before ink is indexed.
            std::size_t band = 0;
            while (band < s.captions.size() && !Inside(s.captions[band], x, y)) ++band;
            ASSERT_LT(band, s.captions.size()) << "ink outside every band at " << x << "," << y;
            ++ink[band];
        }
    // The original's one line, the results' three lines.
    EXPECT_GT(ink[0], 50);
    // Three lines must ink clearly more than one; half as much again leaves room for lines of
    // different length.
    EXPECT_GT(ink[1], 3 * ink[0] / 2);
    EXPECT_GT(ink[2], 3 * ink[0] / 2);
    // A caption band spans its cell, below its tile.
    EXPECT_EQ(s.tiles[1].y + s.tiles[1].height, s.captions[1].y);
}

TEST(ContactSheet, DefaultCropIs256AroundTheCentreCutToThePicture) {
    // Each side is centred by itself: (300 - 256) / 2 = 22 and (280 - 256) / 2 = 12.
    EXPECT_EQ((sheet::Rect{22, 12, 256, 256}), sheet::DefaultCrop(300, 280));
    // A side shorter than 256 is taken whole from 0, while the other is still centred: (357 - 256)
    // / 2 = 50.5, rounded down to 50.
    EXPECT_EQ((sheet::Rect{0, 50, 100, 256}), sheet::DefaultCrop(100, 357));
    const Pictures pictures;
    const sheet::SheetResult result = Compose(pictures.Entries(), sheet::SheetOptions());
    ASSERT_EQ("", result.error);
    EXPECT_EQ((sheet::Rect{0, 0, 41, 29}), result.sheet.crop);
    EXPECT_EQ(82, result.sheet.tiles[0].width);  // the default zoom of 2
}

TEST(ContactSheet, CaptionLinesNameMethodLevelsAndFigures) {
    quality::Figures f;
    f.eyePsnr = 34.768;
    f.ssim = 0.99321;
    f.tone = -4.272;
    // The values have more digits than are shown, so rounding is tested too: 34.768 becomes 34.77
    // and -4.272 becomes -4.27. The picture pointer may be null because only text is made.
    EXPECT_EQ((std::vector<std::string>{"FS RGB N, 6 levels", "eye_psnr 34.77  ssim 0.9932",
                                        "tone -4.27  vs original"}),
              sheet::CaptionLines({nullptr, "FS RGB N", 6, f}));
    f.eyePsnr = std::numeric_limits<double>::infinity();
    // Zero must print with a plus sign, as the tone is a signed difference.
    f.tone = 0;
    EXPECT_EQ("eye_psnr inf  ssim 0.9932", sheet::CaptionLines({nullptr, "X", 0, f})[1]);
    f.reference = quality::Reference::kGray;
    EXPECT_EQ("tone +0.00  vs gray", sheet::CaptionLines({nullptr, "X", 0, f})[2]);
    // Without figures the caption is the name alone.
    EXPECT_EQ(std::vector<std::string>{"Original"},
              sheet::CaptionLines({nullptr, "Original", 0, std::nullopt}));
}

// The tone plot: a frame under the caption of each entry with a tone, the curve in the row of
// its deviation (clamped to the plot's range), nothing for the entries without.
TEST(ContactSheet, TonePlotsDrawEachLevelsDeviationUnderTheCaption) {
    const Pictures pictures;
    std::vector<sheet::SheetEntry> entries = pictures.Entries();
    quality::ToneResponse exact, dark;
    // The deviation is mean[v] - v, so exact gives 0 at every level and dark gives -30.
    for (int v = 0; v < quality::kToneLevels; ++v) {
        exact.mean[v] = v;
        dark.mean[v] = v - 30.0;  // beyond the range: drawn on the bottom row
    }
    // Entry 0 gets no tone, so plot i belongs to entry and caption i + 1 below.
    entries[1].tone = exact;
    entries[2].tone = dark;
    sheet::SheetOptions options;
    options.zoom = 4;
    const sheet::SheetResult result = Compose(entries, options);
    ASSERT_EQ("", result.error);
    const sheet::Sheet& sheet = result.sheet;
    ASSERT_EQ(2u, sheet.plots.size());
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        const sheet::Rect& frame = sheet.plots[i];
        const sheet::Rect& band = sheet.captions[i + 1];
        EXPECT_EQ(band.y + band.height, frame.y);
        EXPECT_EQ(sheet::kTonePlotHeight, frame.height);
        // The frame's own line takes the top and bottom row; the curve lives in the rows between.
        const int inner = frame.height - 2;
        // A deviation of 0 lies in the middle, rounded down the sheet: with 40 inner rows, 0 to
        // 39, the middle is 19.5 and the row is 20. A deviation of -30 is clamped to the last row,
        // 39.
        const int want = frame.y + 1 + (i == 0 ? (inner - 1 + 1) / 2 : inner - 1);
        const int x = frame.x + frame.width / 2;
        // Stays -1 if the curve's colour is not met in this column, so a missing curve fails the
        // comparison.
        int row = -1;
        for (int y = frame.y + 1; y < frame.y + frame.height - 1; ++y)
            if (SheetPixel(sheet, x, y) == Bgr{200, 60, 20}) row = y;
        EXPECT_EQ(want, row);
    }
    EXPECT_EQ(std::vector<std::string>{"Original"}, sheet::CaptionLines(entries[0]));
    // The text gives the smallest and largest deviation as measured, not clamped to the plot's
    // range.
    EXPECT_EQ("tone curve -30.0..-30.0 (plot +-10)", sheet::CaptionLines(entries[2]).back());
}

TEST(ContactSheet, ParseCropReadsWxHPlusXPlusY) {
    EXPECT_EQ((sheet::Rect{1, 2, 16, 8}), sheet::ParseCrop("16x8+1+2"));
    // The whole text must match: missing parts, signs inside or ahead of the numbers, a trailing
    // space, a capital X and a width too large for 32 bits are all refused.
    for (const char* bad : {"16x8", "16x8+1", "x8+1+2", "16x8+-1+2", "16x8+1+2 ", "16X8+1+2",
                            "99999999999x1+0+0", "", "+16x8+1+2"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(sheet::ParseCrop(bad).has_value());
    }
}

TEST(ContactSheet, RefusesWithAReason) {
    const Pictures pictures;
    struct Case {
        const char* name;
        sheet::SheetOptions options;
        std::vector<sheet::SheetEntry> entries;
        const char* message;  // a part of the expected message
    };
    // Starts from the defaults and changes one setting, so a refusal can be traced to that
    // setting.
    const auto with = [](auto change) {
        sheet::SheetOptions o;
        change(o);
        return o;
    };
    // Limits are probed from just outside: 30 + 12 = 42 is one column past the 41 of the picture,
    // and 65 is one above the zoom of 64 in the last case. There the zoom itself passes, and 40
    // tiles of 2624 by 1856 pixels must be refused for the size of the sheet.
    const std::vector<Case> cases = {
        {"crop past the right edge", with([](auto& o) {
             o.crop = sheet::Rect{30, 0, 12, 5};
         }),
         pictures.Entries(), "12x5+30+0 does not lie within the 41x29 picture"},
        {"empty crop", with([](auto& o) {
             o.crop = sheet::Rect{0, 0, 0, 5};
         }),
         pictures.Entries(), "does not lie within"},
        {"zoom 0", with([](auto& o) { o.zoom = 0; }), pictures.Entries(), "zoom of 0"},
        {"zoom 65", with([](auto& o) { o.zoom = 65; }), pictures.Entries(), "zoom of 65"},
        {"no pictures", sheet::SheetOptions(), {}, "at least one picture"},
        {"missing picture",
         sheet::SheetOptions(),
         {{nullptr, "Lost", 0, std::nullopt}},
         "\"Lost\" is missing"},
        {"no font", with([](auto& o) { o.fontPath = "/nonexistent/Font.ttf"; }), pictures.Entries(),
         "/nonexistent/Font.ttf: no such font file"},
        {"not a font", with([](auto& o) { o.fontPath = QUENBY_NOT_A_FONT; }), pictures.Entries(),
         ": cannot read the font: "},
        {"sheet too large", with([](auto& o) { o.zoom = 64; }),
         std::vector<sheet::SheetEntry>(40, pictures.Entries()[0]), "the sheet would be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const sheet::SheetResult result = Compose(c.entries, c.options);
        EXPECT_NE(std::string::npos, result.error.find(c.message)) << result.error;
        // A refusal must not hand back a partly composed sheet.
        EXPECT_TRUE(result.sheet.work.empty());
    }
}

// The PNG file reads back as the sheet, pixel for pixel; an unwritable path is named.
TEST(ContactSheet, PngFileHoldsTheSheetExactly) {
    const Pictures pictures;
    const sheet::SheetResult result = Compose(pictures.Entries(), sheet::SheetOptions());
    ASSERT_EQ("", result.error);
    // The process number keeps runs of the suite beside each other apart.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("quenby-sheet-" + std::to_string(getpid()) + ".png"))
                                 .string();
    ASSERT_EQ("", sheet::WriteSheetPng(result.sheet, path, nullptr));
    image::CMyDIB read;
    ASSERT_EQ(1, read.Load(path)) << read.GetLastError().message;
    // Removed before the pixels are compared, since a failing assert returns at once and would
    // leave the file behind.
    std::filesystem::remove(path);
    read.BitsToWork();
    ASSERT_EQ(result.sheet.width, read.GetWidth());
    ASSERT_EQ(result.sheet.height, read.GetHeight());
    // Reads as many bytes from the loaded picture as the sheet holds, which is why both dimensions
    // are asserted first.
    EXPECT_TRUE(std::equal(result.sheet.work.begin(), result.sheet.work.end(), read.GetWork()));

    EXPECT_EQ("/nonexistent/sheet.png: No such file or directory",
              sheet::WriteSheetPng(result.sheet, "/nonexistent/sheet.png", nullptr));
    EXPECT_EQ("x.png: the sheet holds no picture", sheet::WriteSheetPng({}, "x.png", nullptr));
}

}  // namespace
