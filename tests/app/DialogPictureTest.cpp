// Choosing the picture (the program's argument, a drop, "Open picture…") and saving the result
// ("Save result as…"), on the in-memory window.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/QuenbyDlg.h"
#include "image/DecodedPicture.h"
#include "image/MyDIB.h"
#include "image/PictureWriter.h"
#include "pipeline/ProcessPicture.h"
#include "platform/MemoryFile.h"
#include "resources/QuenbyDialog.h"
#include "tests/app/DialogTestSupport.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/IndependentDecoders.h"
#include "ui/dialog/MemoryDialogWindow.h"

namespace {

using namespace resources;
using dialog_testing::ExpectedInner;
using dialog_testing::RenderOf;
namespace fs = std::filesystem;

// ChooseFrameCommand is given the label itself, so both texts must match the dialog's to the
// character, the one-character ellipsis included.
constexpr char kOpen[] = "Open picture\u2026";
constexpr char kSave[] = "Save result as\u2026";

// Runs the dialog on real files in a folder of its own and compares what the frames show, or what
// a save wrote, with pictures computed apart from the dialog. Expected and AsLoaded give a frame's
// scaled pixels, Result the unscaled bytes of a save.
class DialogPictureTest : public ::testing::Test {
protected:
    // photo.png is written in the body because the folder member has to exist by then; the tests
    // name it relative to the current directory.
    DialogPictureTest() : folder(dialog_testing::TestPicture()) {
        dialog_testing::WritePng("photo.png", testing_support::Awkward(29, 31, 3));
    }

    void Start(CQuenbyDlg& dialog) {
        window.Open(dialog);
        window.Paint();
    }
    surface::Size FrameSize() { return dialog_testing::FrameSize(window); }
    std::vector<surface::Pixel> Shown(int frame) { return dialog_testing::Shown(window, frame); }
    std::vector<surface::Pixel> Expected(const std::string& picture, int code) {
        return ExpectedInner(FrameSize(), RenderOf(code), picture);
    }
    // With no render at all, the expected pixels are the loaded picture merely scaled, which is
    // what the left frame shows.
    std::vector<surface::Pixel> AsLoaded(const std::string& picture) {
        return ExpectedInner(FrameSize(), std::nullopt, picture);
    }

    // The picture processed as the dialog shows it, at full size, top-down.
    static std::vector<std::uint8_t> Result(const std::string& picture,
                                            const pipeline::RenderSpec& settings) {
        // Loads the file afresh, so the outcome depends on what is on disk at the time of the
        // call. EXPECT is used because the ASSERT macros need a function returning void.
        image::CMyDIB loaded;
        EXPECT_TRUE(loaded.Load(picture));
        EXPECT_EQ(pipeline::ProcessPicture(loaded, settings), pipeline::Applied::kRan);
        loaded.BitsToWork();
        // Three bytes a pixel and no padding between rows: 37 × 23 pixels give 2553 bytes.
        const std::size_t size = 3 * static_cast<std::size_t>(loaded.GetWidth()) *
                                 static_cast<std::size_t>(loaded.GetHeight());
        return {loaded.GetWork(), loaded.GetWork() + size};
    }

    // A dialog on another picture; it outlives the window, which detaches from it.
    CQuenbyDlg& DialogOn(std::string picture) {
        // emplace destroys the dialog made by an earlier call, so a test calls this at most once
        // while its window is attached.
        return other.emplace(ui::dialog::IconHandle{kMainIcon}, std::move(picture));
    }

    // Members are destroyed in reverse order: the window goes first, then the dialogs it may be
    // attached to, and the folder last. Keep this order when adding members.
    dialog_testing::PictureFolder folder;
    CQuenbyDlg dlg{ui::dialog::IconHandle{kMainIcon}};
    std::optional<CQuenbyDlg> other;
    ui::dialog::MemoryDialogWindow window{QuenbyDialogTemplate()};
};

// Only the default path gives the bare program name; a bitmap.bmp in another folder is named like
// other files. These dialogs are asked for their caption directly, without a window.
TEST_F(DialogPictureTest, TheCaptionNamesEveryPictureButTheDefaultOne) {
    const struct {
        const char* picture;
        const char* caption;
    } cases[] = {
        {"./bitmap.bmp", "Quenby"},
        {"bitmap.bmp", "Quenby"},
        {"photo.png", "photo.png \u2014 Quenby"},
        {"/somewhere/else/bitmap.bmp", "bitmap.bmp \u2014 Quenby"},
        {"pictures/scan.PGM", "scan.PGM \u2014 Quenby"},
    };
    for (const auto& c : cases) {
        CQuenbyDlg dialog(ui::dialog::IconHandle{kMainIcon}, c.picture);
        EXPECT_EQ(dialog.Caption(), c.caption) << c.picture;
    }
    Start(dlg);
    EXPECT_EQ(window.Caption(), "Quenby");
}

TEST_F(DialogPictureTest, ThePictureGivenAtStartIsShownAndReadForEveryDisplay) {
    Start(DialogOn("photo.png"));
    EXPECT_EQ(window.Caption(), "photo.png \u2014 Quenby");
    EXPECT_EQ(Shown(kLeftFrame), AsLoaded("photo.png"));
    EXPECT_EQ(Shown(kRightFrame), Expected("photo.png", 101));

    // Read again: a replaced file shows on the next display.
    dialog_testing::WritePng("photo.png", testing_support::Awkward(13, 17, 9));
    // The new file also differs in size, 13 × 17 instead of 29 × 31, so a display from a kept copy
    // could not match.
    window.Click(MethodButtonId(30));
    EXPECT_EQ(Shown(kRightFrame), Expected("photo.png", 30));
    EXPECT_TRUE(window.Messages().empty());
}

TEST_F(DialogPictureTest, ADroppedFileBecomesThePicture) {
    Start(dlg);
    // Selecting 4 first makes the later check meaningful: a drop changes the picture but keeps the
    // method, rather than going back to the starting code 101.
    window.Click(MethodButtonId(4));
    EXPECT_TRUE(window.AcceptsDroppedFiles());
    window.DropFiles({"photo.png", "bitmap.bmp"});  // the first one counts
    EXPECT_EQ(dlg.Picture(), "photo.png");
    EXPECT_EQ(window.Caption(), "photo.png \u2014 Quenby");
    EXPECT_EQ(dlg.m_nMethod, 4);
    EXPECT_EQ(Shown(kRightFrame), Expected("photo.png", 4));

    // A file that is no picture: said in the right frame, as for ./bitmap.bmp.
    testing_support::WriteFile("notes.txt", {'h', 'i', '!', '\n'});
    window.DropFiles({"notes.txt"});
    EXPECT_EQ(window.Caption(), "notes.txt \u2014 Quenby");
    // rfind with position 0 can match only at the start, so this checks that the note begins with
    // the file name; the reason after it is left open.
    EXPECT_EQ(window.Frame(kRightFrame).Note().rfind("notes.txt: ", 0), 0u)
        << window.Frame(kRightFrame).Note();
}

TEST_F(DialogPictureTest, OpenPictureOffersTheReadableFormatsAndShowsTheChoice) {
    Start(dlg);
    // Cancelling still counts as a command carried out: ChooseFrameCommand returns true, and only
    // picture and caption show that nothing was chosen.
    window.nextChosenFile = std::nullopt;  // cancelled: nothing changes
    ASSERT_TRUE(window.ChooseFrameCommand(kOpen));
    ASSERT_TRUE(window.LastChooser());
    EXPECT_EQ(window.LastChooser()->kind, "open");
    const std::vector<ui::dialog::FileFilter>& filters = window.LastChooser()->filters;
    ASSERT_EQ(filters.size(), 2u);
    // The patterns are looked up one by one, so their order in the first filter is free and
    // further formats may join them.
    for (const char* pattern : {"*.bmp", "*.png", "*.jpg", "*.jpeg", "*.pbm", "*.pgm", "*.ppm"})
        EXPECT_NE(std::find(filters[0].patterns.begin(), filters[0].patterns.end(), pattern),
                  filters[0].patterns.end())
            << pattern;
    EXPECT_EQ(dlg.Picture(), "./bitmap.bmp");
    EXPECT_EQ(window.Caption(), "Quenby");

    // The chooser returns an absolute path here; the caption must still show just the file name,
    // and the frames the same picture as the relative name gives.
    window.nextChosenFile = (fs::current_path() / "photo.png").string();
    ASSERT_TRUE(window.ChooseFrameCommand(kOpen));
    EXPECT_EQ(window.Caption(), "photo.png \u2014 Quenby");
    EXPECT_EQ(Shown(kLeftFrame), AsLoaded("photo.png"));
    EXPECT_EQ(Shown(kRightFrame), Expected("photo.png", 101));
}

TEST_F(DialogPictureTest, SaveResultWritesTheRightFramesPictureAtFullSizeAsPng) {
    Start(DialogOn("photo.png"));
    window.Click(MethodButtonId(30));
    window.nextChosenFile = "saved";  // no extension: PNG
    ASSERT_TRUE(window.ChooseFrameCommand(kSave));
    ASSERT_TRUE(window.LastChooser());
    EXPECT_EQ(window.LastChooser()->kind, "save");
    EXPECT_EQ(window.LastChooser()->suggested, "photo.fs.png");  // as quenby-render names it
    EXPECT_EQ(window.LastChooser()->filters.front().patterns,
              std::vector<std::string>{"*.png"});  // the default

    const auto bytes = testing_support::ReadFile("saved.png");
    EXPECT_EQ(testing_support::PngFormOf(bytes), (testing_support::PngForm{1, 0, 0}));
    const auto back = testing_support::ReadPng(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->width, 29);
    EXPECT_EQ(back->height, 31);
    // The decoded file is compared with the full-size result, not with the frame's pixels, so a
    // save of the scaled view would fail.
    EXPECT_EQ(back->bytes, Result("photo.png", RenderOf(30)));

    // With the gray pass, as the frame shows it.
    window.Click(kGrayscaleBox);
    window.Click(MethodButtonId(102));
    window.nextChosenFile = "gray.png";
    ASSERT_TRUE(window.ChooseFrameCommand(kSave));
    const auto gray = testing_support::ReadPng(testing_support::ReadFile("gray.png"));
    ASSERT_TRUE(gray);
    EXPECT_EQ(gray->bytes, Result("photo.png", RenderOf(102, true)));
    // Shows that the gray pass changes this picture; otherwise the check above would also pass for
    // a save that left it out.
    EXPECT_NE(gray->bytes, Result("photo.png", RenderOf(102)));
    EXPECT_TRUE(window.Messages().empty());
}

TEST_F(DialogPictureTest, SaveResultTakesTheFormatOfTheExtensionAndTheLevelCountsShown) {
    Start(dlg);
    window.Type(kFsField, "6");
    // The step goes from the typed 6 to 7 and selects code 200; both are asserted because the
    // expected result below is computed from them.
    window.StepSpin(kFsSpin, +1);
    ASSERT_EQ(dlg.m_nMethod, 200);
    ASSERT_EQ(dlg.m_nFsLevels, 7);
    // The upper-case name checks that the extension's case does not matter. Both files must read
    // back to the same pixels, whatever their format.
    for (const char* name : {"out.ppm", "OUT.BMP"}) {
        window.nextChosenFile = name;
        ASSERT_TRUE(window.ChooseFrameCommand(kSave));
        platform::MemoryFile file(testing_support::ReadFile(name));
        image::CMyDIB saved;
        ASSERT_EQ(saved.Read(file), 1) << name;
        saved.BitsToWork();
        const auto expected = Result("./bitmap.bmp", RenderOf(200, false, 7));
        ASSERT_EQ(expected.size(), 3u * 37 * 23);
        EXPECT_EQ(std::vector<std::uint8_t>(saved.GetWork(), saved.GetWork() + expected.size()),
                  expected)
            << name;
    }
    EXPECT_TRUE(window.Messages().empty());
}

TEST_F(DialogPictureTest, ASaveThatCannotBeDoneSaysWhyAndWritesNothing) {
    Start(dlg);  // code 101: eight colours
    // Three different refusals: the pixels do not fit the format, the extension names no known
    // format, and the file system rejects the path.
    const struct {
        std::string chosen;
        std::string message;
    } cases[] = {
        {"out.pbm",
         "out.pbm: PBM holds only black and white pixels; it has coloured pixels: PPM (or PNG) "
         "fits it"},
        {"out.gif",
         "Cannot tell the format from the extension of out.gif (known: bmp, png, pbm, pgm, ppm)."},
        {"no/such/folder/out.png",
         "Cannot write no/such/folder/out.png: No such file or directory"},
    };
    for (const auto& c : cases) {
        window.nextChosenFile = c.chosen;
        ASSERT_TRUE(window.ChooseFrameCommand(kSave));
        EXPECT_EQ(window.Messages(), std::vector<std::string>{c.message});
        // Empties the messages as well, so that the next case, and the two messages expected at
        // the end, are counted from none.
        window.ClearLog();
        EXPECT_FALSE(fs::exists(c.chosen));
    }
    // With no result shown, the save says why, as the display did.
    folder.Remove();
    // The click tries to display the missing picture and reports the first message; the save then
    // repeats the same text as the second.
    window.Click(MethodButtonId(2));
    window.nextChosenFile = "out.png";
    ASSERT_TRUE(window.ChooseFrameCommand(kSave));
    EXPECT_EQ(window.Messages(),
              (std::vector<std::string>{
                  "Unable to open file: ./bitmap.bmp\n(No such file or directory)",
                  "Unable to open file: ./bitmap.bmp\n(No such file or directory)"}));
    EXPECT_FALSE(fs::exists("out.png"));
}

// Counts the pictures read on this thread: every reader asks once, from the header.
class CountingReads final : public image::SizeAdmission {
public:
    // Refuses nothing, so counting does not alter how a picture is read.
    std::optional<std::string> Refusal(std::int32_t, std::int32_t) override {
        ++reads;
        return std::nullopt;
    }
    int reads = 0;
};

// One read serves the left frame, the method and the save: the save writes what the right frame
// shows, even once the file has changed.
TEST_F(DialogPictureTest, ADisplayReadsThePictureOnceAndTheSaveWritesWhatItShows) {
    Start(DialogOn("photo.png"));
    // Computed before the first counter exists, because Result reads the file itself, and before
    // the file is replaced below.
    const std::vector<std::uint8_t> shown = Result("photo.png", RenderOf(204));
    {
        CountingReads counting;
        window.Click(MethodButtonId(204));
        EXPECT_EQ(counting.reads, 1);
    }
    // Same size, other content: a save that read the file again would write a picture of the right
    // shape with the wrong bytes.
    dialog_testing::WritePng("photo.png", testing_support::Awkward(29, 31, 5));
    window.nextChosenFile = "saved.png";
    {
        CountingReads counting;
        ASSERT_TRUE(window.ChooseFrameCommand(kSave));
        // Zero reads show that the save used the pixels held since the click; the comparison below
        // shows that they are the right ones.
        EXPECT_EQ(counting.reads, 0);
    }
    const auto saved = testing_support::ReadPng(testing_support::ReadFile("saved.png"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->bytes, shown);
    EXPECT_TRUE(window.Messages().empty());
}

}  // namespace
