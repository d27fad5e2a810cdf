// One display on its own: what failed loads leave in the frames and which counts a method gets.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/Display.h"
#include "surface/MemorySurface.h"
#include "tests/app/DialogTestSupport.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/CountingPlanes.h"
#include "tests/support/JpegBuilder.h"

namespace {

using dialog_testing::InnerArea;
using surface::MemorySurface;

// The inner area is 57 x 41, so the 37 x 23 picture grows by about 1.54 in x and 1.78 in y;
// swapped axes would show.
constexpr surface::Size kFrame{61, 45};

// The sink of displays that must show nothing.
void Unexpected(std::string_view text) {
    // ADD_FAILURE records the failure without ending the test, so the checks after the message
    // still run.
    ADD_FAILURE() << "unexpected message: " << text;
}

struct BadFileCase {
    const char* name;
    std::optional<std::vector<std::uint8_t>> bytes;  // none: no file at all
    std::vector<std::string> messages;
    std::string note;  // written into the right frame
};

std::vector<std::uint8_t> CompressedBmp() {
    testing_support::BmpLayout header;
    header.width = 3;
    header.height = 2;
    header.compression = 1;
    return testing_support::BuildBmp(header);
}

// The lost 10 bytes come from the end of the file, so the header still claims 23 full rows and
// only the pixel data falls short.
std::vector<std::uint8_t> ShortRows() {
    std::vector<std::uint8_t> bytes = testing_support::BuildBmp(dialog_testing::TestPicture());
    bytes.resize(bytes.size() - 10);
    return bytes;
}

TEST(DisplayTest, AfterAFailedLoadBothFramesAreClearedAndAnUnreadableFileSaysWhy) {
    const BadFileCase cases[] = {
        {"Missing",
         std::nullopt,
         {"Unable to open file: ./bitmap.bmp\n(No such file or directory)"},
         ""},
        {"Text",
         std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'},
         {},
         "./bitmap.bmp: not a picture Quenby reads (starts with 68 65 6C 6C)"},
        {"Compressed", CompressedBmp(), {}, "./bitmap.bmp: compressed BMP (compression 1)"},
        {"ShortRows", ShortRows(), {}, "./bitmap.bmp: pixel rows are short"},
    };
    // Each case gets its own folder and surfaces, so neither the file nor the pixels of one case
    // can help the next to pass.
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        dialog_testing::PictureFolder folder(dialog_testing::TestPicture());
        MemorySurface left(kFrame), right(kFrame);
        // A good picture is drawn first; on fresh surfaces the later checks could not tell a
        // cleared frame from one that kept its old picture.
        pipeline::ShowDisplay(left, right, {}, Unexpected);  // something to clear

        // The constructor has already written a good bitmap.bmp, so the case without bytes has to
        // delete it.
        if (c.bytes)
            folder.WriteBytes(*c.bytes);
        else
            folder.Remove();
        std::vector<std::string> messages;
        pipeline::ShowDisplay(left, right, {},
                              [&](std::string_view text) { messages.emplace_back(text); });

        EXPECT_EQ(messages, c.messages);
        // 57 * 41 = 2337 background pixels, the whole inner area of either frame.
        const std::vector<surface::Pixel> cleared(
            InnerArea(kFrame).width * InnerArea(kFrame).height, MemorySurface::kBackground);
        EXPECT_EQ(left.Pixels(InnerArea(kFrame)), cleared);
        EXPECT_EQ(right.Pixels(InnerArea(kFrame)), cleared);
        EXPECT_EQ(right.At(0, 0), MemorySurface::kUnpainted) << "the margin is the frame's own";
        // Compares only the start of the note, so the note may go on after the expected words.
        // With an empty expectation this check passes for every note, which is why the next line
        // also compares emptiness.
        EXPECT_EQ(right.Note().substr(0, c.note.size()), c.note);
        EXPECT_EQ(right.Note().empty(), c.note.empty());
    }
}

// From the header alone: each file is cut short, so a reader that decoded first would fail on
// the cut instead.
TEST(DisplayTest, APictureOverTheRowLimitIsRefusedFromItsHeader) {
    dialog_testing::PictureFolder folder(dialog_testing::TestPicture());
    const auto cut = [](std::vector<std::uint8_t> bytes) {
        // Keeps the first three fifths: enough for the header to be read, too little for the
        // pixels.
        bytes.resize(bytes.size() * 3 / 5);
        return bytes;
    };
    const std::string pnm = "P6\n37 23\n255\n";
    // The folder above must exist before this table is built, because WritePng puts p.png into the
    // current directory. The PPM case is a header with no samples after it.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* claimant;
    } cases[] = {
        {"Bmp", cut(testing_support::BuildBmp(dialog_testing::TestPicture())), "BMP: header"},
        {"Png",
         cut(testing_support::ReadFile(
             dialog_testing::WritePng("p.png", dialog_testing::TestPicture()))),
         "PNG: IHDR"},
        {"Ppm", std::vector<std::uint8_t>(pnm.begin(), pnm.end()), "PPM: header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.WriteBytes(c.bytes);
        // A row of 37 pixels takes 111 bytes, padded to 112, and 23 rows make 2576. A limit of
        // 2575 is therefore one byte too small, and the refusal must name the size and the limit.
        const pipeline::DisplayPicture refused = pipeline::ReadForDisplay("./bitmap.bmp", 2575);
        EXPECT_FALSE(refused.picture);
        EXPECT_TRUE(refused.overLimit);
        EXPECT_EQ(refused.error.message,
                  std::string(c.claimant) +
                      " claims 37 x 23 pixels, 2576 bytes of rows, more than a display may take on "
                      "this machine (2575 bytes)");
        // At exactly 2576 the limit no longer refuses, so the reader goes on and fails on the
        // missing pixel data instead. The error stays, but overLimit must be false.
        const pipeline::DisplayPicture cutShort = pipeline::ReadForDisplay("./bitmap.bmp", 2576);
        EXPECT_FALSE(cutShort.picture);
        EXPECT_FALSE(cutShort.overLimit) << cutShort.error.message;
    }
}

// The dialog reads as the command line does: a JPEG's EXIF orientation turns it upright.
TEST(DisplayTest, AJpegIsShownAsItsExifOrientationSays) {
    dialog_testing::PictureFolder folder(dialog_testing::TestPicture());
    testing_support::JpegLayout layout;
    // Orientation 6 means a quarter turn, so the stored 40 x 24 picture must come out as 24 x 40.
    layout.app1 = testing_support::ExifApp1(6);
    folder.WriteBytes(testing_support::BuildJpeg(testing_support::Awkward(40, 24), layout));
    const pipeline::DisplayPicture read =
        pipeline::ReadForDisplay("./bitmap.bmp", std::numeric_limits<std::uint64_t>::max());
    ASSERT_TRUE(read.picture) << read.error.message;
    EXPECT_EQ(read.picture->GetWidth(), 24);
    EXPECT_EQ(read.picture->GetHeight(), 40);
}

TEST(DisplayTest, BothFramesShowTheWholePictureStretchedToTheInnerArea) {
    dialog_testing::PictureFolder folder(dialog_testing::TestPicture());
    MemorySurface left(kFrame), right(kFrame);
    pipeline::ShowDisplay(left, right, dialog_testing::RenderOf(5), Unexpected);
    EXPECT_EQ(left.Pixels(InnerArea(kFrame)), dialog_testing::ExpectedInner(kFrame, std::nullopt));
    // Method 5 is expected to leave the pixels as loaded, so the right frame can be compared
    // directly with the left.
    EXPECT_EQ(right.Pixels(InnerArea(kFrame)), left.Pixels(InnerArea(kFrame)));
    // The inner area covers x 2 to 58 and y 2 to 42. The points (1, 1) and (59, 43) lie just
    // outside two opposite corners and catch a stretch that is one pixel too large.
    EXPECT_EQ(left.At(1, 1), MemorySurface::kUnpainted);
    EXPECT_EQ(left.At(kFrame.width - 2, kFrame.height - 2), MemorySurface::kUnpainted);
}

TEST(DisplayTest, APictureWithoutPixelsLeavesTheFramesCleared) {
    // A width of 0 with a height of 3 gives a file with nothing to stretch; the display must clear
    // the frames without a message or a note.
    dialog_testing::PictureFolder folder(testing_support::Uniform(0, 3, {}));
    MemorySurface left(kFrame), right(kFrame);
    pipeline::ShowDisplay(left, right, {}, Unexpected);
    // The first and the last inner pixel, (2, 2) and (58, 42), stand for the whole area.
    EXPECT_EQ(left.At(2, 2), MemorySurface::kBackground);
    EXPECT_EQ(right.At(kFrame.width - 3, kFrame.height - 3), MemorySurface::kBackground);
    EXPECT_EQ(right.Note(), "");
}

// Also with the gray pass, whose result alone must not stand in for the method's.
TEST(DisplayTest, AMethodWithoutMemorySaysSoOnceAndLeavesTheRightAreaCleared) {
    dialog_testing::PictureFolder folder(dialog_testing::TestPicture());
    for (const bool gray : {false, true}) {
        SCOPED_TRACE(gray ? "gray" : "colour");
        MemorySurface left(kFrame), right(kFrame);
        pipeline::ShowDisplay(left, right, dialog_testing::RenderOf(30),
                              Unexpected);  // something to clear
        std::vector<std::string> messages;
        testing_support::CountingPlanes refusing(1);
        // The path is passed explicitly only because the plane source comes after it in the
        // argument list.
        pipeline::ShowDisplay(
            left, right, dialog_testing::RenderOf(200, gray),
            [&](std::string_view text) { messages.emplace_back(text); }, pipeline::kPicturePath,
            refusing);

        // Comparing the whole list also proves that the message came once. The left frame must
        // still show the picture, since drawing it does not depend on the method.
        EXPECT_EQ(messages, std::vector<std::string>{"not enough memory for FS RGB N on 37 x 23"});
        EXPECT_EQ(left.Pixels(InnerArea(kFrame)),
                  dialog_testing::ExpectedInner(kFrame, std::nullopt));
        EXPECT_EQ(right.Pixels(InnerArea(kFrame)),
                  std::vector<surface::Pixel>(InnerArea(kFrame).width * InnerArea(kFrame).height,
                                              MemorySurface::kBackground));
        EXPECT_EQ(right.Note(), "");
    }
}

TEST(DisplayTest, CountsOutsideTheAcceptedRangeAreCutForTheMethod) {
    // The upper end is uneven: 256 is accepted as it is, but 257 and everything tested above it
    // become 255, not 256. Zero and negative counts become 1.
    const struct {
        const char* name;
        std::int32_t given, cut;
    } cases[] = {
        {"Smallest", std::numeric_limits<std::int32_t>::min(), 1},
        {"Negative", -5, 1},
        {"Zero", 0, 1},
        {"One", 1, 1},
        {"UpperBound", 256, 256},
        {"JustAbove", 257, 255},
        {"Largest", std::numeric_limits<std::int32_t>::max(), 255},
    };
    dialog_testing::PictureFolder folder(dialog_testing::TestPicture());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pipeline::CutLevelCount(c.given), c.cut);
        for (const pipeline::MethodInfo& m : pipeline::Methods()) {
            if (!m.TakesLevelCount()) continue;
            MemorySurface left(kFrame), right(kFrame);
            // The display gets the raw count, while the expected frame is processed with the cut
            // one. Equal pixels show that ShowDisplay cuts the count itself before it runs the
            // method.
            pipeline::ShowDisplay(left, right, {&m, c.given, false}, Unexpected);
            EXPECT_EQ(right.Pixels(InnerArea(kFrame)),
                      dialog_testing::ExpectedInner(kFrame, pipeline::RenderSpec{&m, c.cut, false}))
                << m.code;
        }
    }
}

}  // namespace
