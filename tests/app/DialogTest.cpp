// The dialog's logic on the in-memory window: start state, spin steps, field reads, the gray
// box, codes without a method, the minimised paint, and how messages meet repaints.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/QuenbyDlg.h"
#include "pipeline/PaletteChoice.h"
#include "pipeline/TakenOptions.h"
#include "resources/QuenbyDialog.h"
#include "tests/app/DialogTestSupport.h"
#include "ui/dialog/MemoryDialogWindow.h"

namespace {

using namespace resources;
using dialog_testing::ExpectedInner;
using Log = std::vector<std::string>;

// The tests compare whole message texts, so a change of wording in the dialog has to be made here
// too.
constexpr char kNotAnInteger[] = "Enter an integer.";
constexpr char kOutOfRange[] = "Enter an integer between 1 and 256.";
constexpr char kCannotOpen[] = "Unable to open file: ./bitmap.bmp\n(No such file or directory)";

// Pieces of the window's log, so each case reads as the steps it expects.
Log Join(std::initializer_list<Log> parts) {
    Log all;
    for (const Log& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}
// A read that passes takes the three fields in the order FS, Bayer, Sierra and then the gray box.
// The ids are not ascending, and the failed reads below are this sequence cut short.
Log Read() {
    return {"get 1026", "get 1027", "get 1025", "get 1031"};
}
// Writing goes through the controls in the same order as reading; the arguments are the texts the
// controls hold afterwards.
Log Write(const char* fs, const char* bayer, const char* sierra, const char* gray) {
    return {std::string("set 1026 ") + fs, std::string("set 1027 ") + bayer,
            std::string("set 1025 ") + sierra, std::string("set 1031 ") + gray};
}
// A read that stops at a range check: all three fields were read, the focus goes to the last.
Log ReadOutOfRange(bool shown) {
    // The gray box, 1031, is absent because the range check fails before the box is reached.
    Log log{"get 1026", "get 1027", "get 1025"};
    // Without shown the message was already given for the same user action; the focus moves all
    // the same.
    if (shown) log.push_back(std::string("message ") + kOutOfRange);
    log.push_back("focus 1025");
    return log;
}
// A read that stops at a field without a number.
Log ReadNotANumber(int field, bool shown) {
    Log log;
    // Stops at the failing field: for the Bayer field the log is get 1026, get 1027, the message
    // if shown, and focus 1027. Unlike a range failure, the focus goes to the field at fault.
    for (const int id : {kFsField, kBayerField, kSierraField}) {
        log.push_back("get " + std::to_string(id));
        if (id == field) break;
    }
    if (shown) log.push_back(std::string("message ") + kNotAnInteger);
    log.push_back("focus " + std::to_string(field));
    return log;
}
// The spin's own look at its field, before the dialog's handler runs.
Log SpinTakes(int field) {
    return {"get " + std::to_string(field)};
}
// The spin's own write, after the handler and its display are done. It is missing when the spin
// already stands at its bound.
Log SpinWrites(int field, const char* text) {
    return {"set " + std::to_string(field) + " " + text};
}

// Opens the real dialog on an in-memory window over a folder holding the test picture. Tests act
// through the window, then check the window's log and messages, the dialog's members and the
// pixels in the frames.
class DialogTest : public ::testing::Test {
protected:
    DialogTest() : folder(dialog_testing::TestPicture()) {}

    // Opens the dialog and lets the first paint show code 101.
    void Start() {
        window.Open(dlg);
        window.Paint();
    }

    surface::Size FrameSize() { return dialog_testing::FrameSize(window); }
    std::vector<surface::Pixel> Shown(int frame) { return dialog_testing::Shown(window, frame); }
    // levelCount has to be given for the codes with a count field, 100, 200 and 300; the other
    // codes used with this helper leave it at 0.
    std::vector<surface::Pixel> Expected(int code, bool gray = false, std::int32_t levelCount = 0) {
        return ExpectedInner(FrameSize(),
                             pipeline::RenderSpec{pipeline::FindMethod(code), levelCount, gray});
    }

    // The folder comes first so that the picture exists before the dialog and is removed after it;
    // the window comes last so that it is destroyed before the dialog it is attached to.
    dialog_testing::PictureFolder folder;
    CQuenbyDlg dlg{ui::dialog::IconHandle{kMainIcon}};
    ui::dialog::MemoryDialogWindow window{QuenbyDialogTemplate()};
};

TEST_F(DialogTest, StartsWithCountsOfOneAndShowsCode101) {
    Start();
    // Opening writes the members into the controls and sets both icons; the first paint adds the
    // default paint and a single read. A second read here would mean a second display.
    EXPECT_EQ(window.Log(), Join({Write("1", "1", "1", "0"),
                                  {"big icon 128", "small icon 128", "default paint"},
                                  Read()}));
    EXPECT_EQ(window.Focus(), MethodButtonId(30));  // the first tab stop
    EXPECT_EQ(dlg.m_nMethod, 101);
    EXPECT_EQ(dlg.m_bGrayscale, 0);
    EXPECT_EQ(Shown(kRightFrame), Expected(101));
    EXPECT_EQ(Shown(kLeftFrame), ExpectedInner(FrameSize(), std::nullopt));
    EXPECT_TRUE(window.Messages().empty());
}

// One click on a spin: the texts left in the fields beforehand, the exact traffic with the
// controls, and the state afterwards. The count displayed may differ from the text the field ends
// with, since the spin writes after the display.
struct SpinCase {
    const char* name;
    std::map<int, std::string> typed;  // field texts the user leaves before the click
    int spin;
    int change;
    Log log;                                // what the click does to the controls, in order
    std::map<int, std::string> textsAfter;  // fields checked afterwards
    int code;                               // the code displayed
    std::int32_t displayed;                 // the count its method received
};

// GoogleTest builds the test's name from this, so the names must be unique and made of letters,
// digits or underscores.
std::string SpinCaseName(const ::testing::TestParamInfo<SpinCase>& info) {
    return info.param.name;
}
// Without this overload GoogleTest prints a failing parameter as raw bytes. It is found through
// the type's namespace, so it must stay beside SpinCase.
void PrintTo(const SpinCase& c, std::ostream* os) {
    *os << c.name;
}

class SpinStepTest : public DialogTest, public ::testing::WithParamInterface<SpinCase> {};

// The click runs in a fixed order: the spin takes its field's number, the dialog reads the
// controls, writes its members back with the stepped count, reads twice more around the display,
// and the spin finally writes its own step. For Sierra at 5 both writes give 6, and the display
// uses 6.
TEST_P(SpinStepTest, ReadsThreeTimesWritesOnceOrTwiceAndDisplaysItsRow) {
    const SpinCase& c = GetParam();
    Start();
    for (const auto& [field, text] : c.typed) window.Type(field, text);
    // Opening and the first paint have left entries of their own; the expected logs begin with the
    // click.
    window.ClearLog();

    window.StepSpin(c.spin, c.change);

    EXPECT_EQ(window.Log(), c.log);
    for (const auto& [field, text] : c.textsAfter) EXPECT_EQ(window.Text(field), text) << field;
    EXPECT_EQ(dlg.m_nMethod, c.code);
    EXPECT_EQ(Shown(kRightFrame), Expected(c.code, false, c.displayed));
}

// The dialog caps a stepped count at 255 while the spin goes up to 256, so the two writes can
// differ: from 255 the dialog writes 255 and the spin 256. At 1, a step down is held at 1 and the
// spin writes nothing. A stored 300 in another row is written back and fails the later reads too;
// "abc" leaves that row's member at 1, so writing 1 back lets the later reads pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpinStepTest,
    ::testing::Values(
        SpinCase{"SierraFiveUp",
                 {{kSierraField, "5"}},
                 kSierraSpin,
                 +1,
                 Join({SpinTakes(kSierraField), Read(), Write("1", "1", "6", "0"), Read(), Read(),
                       SpinWrites(kSierraField, "6")}),
                 {{kSierraField, "6"}},
                 300,
                 6},
        // The display uses 255; the spin's own step then moves from 255 to 256.
        SpinCase{"BayerAt255Up",
                 {{kBayerField, "255"}},
                 kBayerSpin,
                 +1,
                 Join({SpinTakes(kBayerField), Read(), Write("1", "255", "1", "0"), Read(), Read(),
                       SpinWrites(kBayerField, "256")}),
                 {{kBayerField, "256"}},
                 100,
                 255},
        // The handler cuts 257 to 255; the spin is at its bound and writes nothing.
        SpinCase{
            "BayerTyped256Up",
            {{kBayerField, "256"}},
            kBayerSpin,
            +1,
            Join({SpinTakes(kBayerField), Read(), Write("1", "255", "1", "0"), Read(), Read()}),
            {{kBayerField, "255"}},
            100,
            255},
        SpinCase{"FsAtOneDown",
                 {},
                 kFsSpin,
                 -1,
                 Join({SpinTakes(kFsField), Read(), Write("1", "1", "1", "0"), Read(), Read()}),
                 {{kFsField, "1"}},
                 200,
                 1},
        // Three failed reads (three focus moves), one box: each message once per user action.
        SpinCase{
            "FsHolds300WhileSierraSteps",
            {{kFsField, "300"}},
            kSierraSpin,
            +1,
            Join({SpinTakes(kSierraField), ReadOutOfRange(true), Write("300", "1", "2", "0"),
                  ReadOutOfRange(false), ReadOutOfRange(false), SpinWrites(kSierraField, "2")}),
            {{kFsField, "300"}, {kSierraField, "2"}},
            300,
            2},
        SpinCase{"OtherRowsTextIsWrittenBackAsItsNumber",
                 {{kBayerField, "12abc"}},
                 kFsSpin,
                 +1,
                 Join({SpinTakes(kFsField), Read(), Write("2", "12", "1", "0"), Read(), Read(),
                       SpinWrites(kFsField, "2")}),
                 {{kBayerField, "12"}, {kFsField, "2"}},
                 200,
                 2},
        SpinCase{"OtherRowWithoutANumberIsReplaced",
                 {{kBayerField, "abc"}},
                 kSierraSpin,
                 +1,
                 Join({SpinTakes(kSierraField), ReadNotANumber(kBayerField, true),
                       Write("1", "1", "2", "0"), Read(), Read(), SpinWrites(kSierraField, "2")}),
                 {{kBayerField, "1"}, {kSierraField, "2"}},
                 300,
                 2}),
    SpinCaseName);

TEST_F(DialogTest, TheSpinsOwnStepIsWhatTheNextReadTakes) {
    Start();
    window.Type(kBayerField, "255");
    window.StepSpin(kBayerSpin, +1);
    // The display ran with 255 although the field now reads 256; the member follows only when the
    // next paint reads the field.
    EXPECT_EQ(dlg.m_nBayerLevels, 255);
    window.Paint();
    EXPECT_EQ(dlg.m_nBayerLevels, 256);
    EXPECT_EQ(dlg.m_nMethod, 100);
}

// One text typed into one field, and what the read before the next display makes of it: the number
// stored, the message, and the focus.
struct ReadCase {
    const char* name;
    int field;
    const char* text;
    std::int32_t member;  // the field's member after the read
    const char* message;  // null: the read passes
    int focus;            // where a failure puts the focus
};

std::string ReadCaseName(const ::testing::TestParamInfo<ReadCase>& info) {
    return info.param.name;
}
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class FieldReadTest : public DialogTest, public ::testing::WithParamInterface<ReadCase> {
protected:
    // Ids other than the FS and Bayer fields fall through to the Sierra count, so a new field
    // needs a branch of its own.
    std::int32_t Member(int field) {
        return field == kFsField      ? dlg.m_nFsLevels
               : field == kBayerField ? dlg.m_nBayerLevels
                                      : dlg.m_nSierraLevels;
    }
};

TEST_P(FieldReadTest, ReadBeforeTheButtonsDisplay) {
    const ReadCase& c = GetParam();
    Start();
    // The click sets the member to 1, so that the silent untick below leaves the box and the
    // member different until a read reaches the box.
    window.Click(kGrayscaleBox);
    ASSERT_EQ(dlg.m_bGrayscale, 1);
    window.Tick(kGrayscaleBox, 0);  // only a read that gets as far as the box sees this
    window.Type(c.field, c.text);

    window.Click(MethodButtonId(2));

    EXPECT_EQ(Member(c.field), c.member);
    // The method is displayed whether or not the read passed; a failure does not cancel the
    // button.
    EXPECT_EQ(dlg.m_nMethod, 2);
    if (c.message) {
        EXPECT_EQ(window.Messages(), Log{c.message});
        EXPECT_EQ(window.Focus(), c.focus);
        // The selected text lets the user type a correction straight over the wrong entry.
        EXPECT_TRUE(window.WholeTextSelected());
        EXPECT_EQ(dlg.m_bGrayscale, 1) << "the check box is read after the fields";
    } else {
        EXPECT_TRUE(window.Messages().empty());
        EXPECT_EQ(dlg.m_bGrayscale, 0);
    }
}

// The two kinds of failure differ. Without a leading number the member keeps its 1 and the focus
// goes to that field. A number out of range is stored first, so -5 or 300 stays in the member, and
// the focus goes to the Sierra field. Eleven nines are held at 2147483647, the largest 32-bit
// value, and then fail the range check.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldReadTest,
    ::testing::Values(ReadCase{"TrailingLettersIgnored", kFsField, "12abc", 12, nullptr, 0},
                      ReadCase{"LeadingBlankSkipped", kFsField, " 7", 7, nullptr, 0},
                      ReadCase{"PlusSign", kFsField, "+5", 5, nullptr, 0},
                      ReadCase{"UpperBoundAccepted", kSierraField, "256", 256, nullptr, 0},
                      ReadCase{"Letters", kFsField, "abc", 1, kNotAnInteger, kFsField},
                      ReadCase{"Empty", kFsField, "", 1, kNotAnInteger, kFsField},
                      ReadCase{"LettersInTheLastField", kSierraField, "x1", 1, kNotAnInteger,
                               kSierraField},
                      // Stored before the check fails; the focus goes to the field read last.
                      ReadCase{"Negative", kFsField, "-5", -5, kOutOfRange, kSierraField},
                      ReadCase{"Zero", kBayerField, "0", 0, kOutOfRange, kSierraField},
                      ReadCase{"AboveTheBound", kBayerField, "300", 300, kOutOfRange, kSierraField},
                      ReadCase{"BeyondThirtyTwoBits", kFsField, "99999999999", 2147483647,
                               kOutOfRange, kSierraField}),
    ReadCaseName);

TEST_F(DialogTest, RangeMessageComesBeforeTheDisplayAndTheMethodGetsACutCount) {
    Start();
    const std::vector<surface::Pixel> before = Shown(kRightFrame);
    // Stays empty if no box opens, so comparing it with true also proves that the message
    // appeared.
    std::optional<bool> frameUnchangedAtMessage;
    window.whileMessageBoxOpen = [&](std::string_view) {
        frameUnchangedAtMessage = Shown(kRightFrame) == before;
    };
    window.Type(kBayerField, "300");
    window.Click(MethodButtonId(2));
    EXPECT_EQ(frameUnchangedAtMessage, true);
    // The member keeps the refused 300; the click still displays code 2, which has no count field.
    EXPECT_EQ(dlg.m_nBayerLevels, 300);
    EXPECT_EQ(Shown(kRightFrame), Expected(2));

    // A later display of code 100 with the member still at 300 runs the method with 255.
    dlg.RunMethod(100);
    // The cut to 255 applies to the count handed to the method, not to the member, which a later
    // write would put back into the field as 300.
    EXPECT_EQ(dlg.m_nBayerLevels, 300);
    EXPECT_EQ(Shown(kRightFrame), Expected(100, false, 255));
}

// Every method with a level count field has a field of its own, so none runs with another's
// count; the methods without one run with the count of the methods without one, never none.
TEST_F(DialogTest, EveryLevelCountMethodHasAFieldOfItsOwn) {
    // Four different numbers, so the count in a render tells which member it came from.
    dlg.m_nBayerLevels = 11;
    dlg.m_nFsLevels = 12;
    dlg.m_nSierraLevels = 13;
    dlg.m_more.levelCount = 14;
    std::set<std::int32_t> counts;
    std::size_t fields = 0;
    for (const pipeline::MethodInfo& m : pipeline::Methods()) {
        const pipeline::RenderSpec render = dlg.RenderOf(m.code);
        // Compares addresses: the render must point at the entry of the method table itself.
        EXPECT_EQ(render.method, &m);
        if (!m.TakesLevelCount()) continue;
        EXPECT_NE(render.levelCount, 0) << m.code;
        // Methods that share the group's count are left out; they are meant to have the same
        // number.
        if (render.levelCount == dlg.m_more.levelCount) continue;
        ++fields;
        counts.insert(render.levelCount);
    }
    // A set drops duplicates, so equal sizes mean that no two of these methods took the same
    // member.
    EXPECT_EQ(counts.size(), fields);
    EXPECT_EQ(fields, 3u);
    EXPECT_EQ(dlg.RenderOf(200).levelCount, 12);
    EXPECT_EQ(dlg.RenderOf(400).levelCount, 14);
}

// A render carries the group's options only when its method takes them, and its palette only
// when it is a palette method, so that the specified methods' renders, names and captions stay as
// they were; the captions name what a render carries.
TEST_F(DialogTest, RendersTakeOnlyTheOptionsTheirMethodTakes) {
    // The options are set to values that would show up if a render carried one its method does not
    // take.
    dlg.m_more.options = {.strength = 40, .luma = true, .linear = true, .serpentine = true};
    dlg.m_more.palette = pipeline::PaletteOfName("acep7-measured").palette;
    dlg.m_more.device = true;
    std::size_t strong = 0, palettes = 0;
    for (const pipeline::MethodInfo& m : pipeline::Methods()) {
        const pipeline::RenderSpec render = dlg.RenderOf(m.code);
        // Adds 1 for a method that takes a strength and 0 otherwise; the totals are checked after
        // the loop.
        strong += m.TakesStrength();
        palettes += m.NeedsPalette();
        EXPECT_EQ(render.options, pipeline::OptionsTaken(m, dlg.m_more.options)) << m.code;
        EXPECT_EQ(render.palette, m.NeedsPalette() ? dlg.m_more.palette : nullptr) << m.code;
        // The device flag needs both a palette method and that method's own device option;
        // m_more.device alone is not enough.
        EXPECT_EQ(render.device, m.NeedsPalette() && m.Takes(pipeline::MethodOption::kDevice));
        for (const pipeline::MethodOptionName& option : pipeline::kMethodOptionNames)
            EXPECT_EQ(pipeline::OptionWords(render, option.option).empty(), !m.Takes(option.option))
                << m.code << ' ' << option.name;
        const std::string caption = pipeline::OptionsCaption(render);
        EXPECT_EQ(caption.starts_with(", palette acep7-measured"), m.NeedsPalette()) << caption;
        EXPECT_EQ(caption.find(", strength 40 %") != std::string::npos, m.TakesStrength())
            << caption;
        // A method with neither options nor a palette must keep an empty caption, even with the
        // whole group filled in.
        if (m.takes.bits == 0 && !m.NeedsPalette()) {
            EXPECT_EQ(caption, "") << m.code;
        }
    }
    // Guards against a loop that proves nothing: the method table must hold at least one method of
    // each kind.
    EXPECT_GT(strong, 0u);
    EXPECT_GT(palettes, 0u);
    // The device colours only of a palette that has them.
    dlg.m_more.palette = pipeline::PaletteOfName("acep7").palette;
    // m_more.device is still set here, so the palette alone has to turn the flag off.
    for (const pipeline::MethodInfo& m : pipeline::Methods())
        EXPECT_FALSE(dlg.RenderOf(m.code).device);
}

TEST_F(DialogTest, GrayBoxTogglesThePassOnTheLastCode) {
    Start();
    window.Click(MethodButtonId(2));
    const struct {
        // Code 2 has a method and 5 has none: the gray pass must work on the plain picture as
        // well.
        int code;  // shown before the clicks
    } codes[] = {{2}, {5}};
    for (const auto& c : codes) {
        SCOPED_TRACE(c.code);
        dlg.RunMethod(c.code);
        // The second click returns the box to off, so the next code starts from the same state.
        for (const bool gray : {true, false}) {
            window.Click(kGrayscaleBox);
            EXPECT_EQ(dlg.m_bGrayscale, gray ? 1 : 0);
            EXPECT_EQ(dlg.m_nMethod, c.code);
            EXPECT_EQ(Shown(kRightFrame), Expected(c.code, gray));
            EXPECT_EQ(Shown(kLeftFrame), ExpectedInner(FrameSize(), std::nullopt))
                << "the left frame stays in colour";
        }
    }
}

TEST_F(DialogTest, CodesWithoutAMethodShowThePictureAsLoaded) {
    Start();
    // 299 and 301 lie on either side of the real code 300, which shows that codes are matched
    // exactly and not by range.
    for (const int code : {0, 1, 5, 299, 301, -16}) {
        SCOPED_TRACE(code);
        dlg.RunMethod(code);
        // The unknown code is stored as given, not replaced by a valid one.
        EXPECT_EQ(dlg.m_nMethod, code);
        EXPECT_EQ(Shown(kRightFrame), Shown(kLeftFrame));
    }
}

struct IconicCase {
    const char* name;
    surface::Size client;
    surface::Size icon;
    std::int32_t x, y;
};

// The position is (client - icon + 1) / 2 on each axis. For the wide case, x is (100 - 32 + 1) / 2
// = 34 and y is (50 - 16 + 1) / 2 = 17. Rounding down instead of towards zero would move the icon
// by one where the sum is negative and odd.
TEST_F(DialogTest, MinimisedPaintCentresTheIconWithTruncatingDivision) {
    Start();
    const IconicCase cases[] = {
        {"EmptyClient", {0, 0}, {32, 32}, -15, -15},        // (0 - 32 + 1) / 2 is -15, not -16
        {"TruncatesTowardZero", {33, 30}, {32, 32}, 1, 0},  // -1 / 2 is 0
        {"Wide", {100, 50}, {32, 16}, 34, 17},
        {"SmallIcon", {0, 1}, {16, 16}, -7, -7},
    };
    window.SetIconic(true);
    for (const IconicCase& c : cases) {
        SCOPED_TRACE(c.name);
        window.SetClientSize(c.client);
        window.SetIconSize(c.icon);
        window.ClearLog();
        window.Paint();
        // A minimised paint draws the icon in place of the default paint but still reads the
        // fields.
        const Log expected = Join({{"erase icon background", "icon 128 at " + std::to_string(c.x) +
                                                                 ", " + std::to_string(c.y)},
                                   Read()});
        EXPECT_EQ(window.Log(), expected);
    }
}

TEST_F(DialogTest, MissingPictureIsReportedOncePerUserActionAndBothFramesAreCleared) {
    folder.Remove();
    Start();
    window.Paint();
    window.Paint();
    // Three paints have tried to display by now, but repaints are not user actions, so the message
    // stands once.
    EXPECT_EQ(window.Messages(), Log{kCannotOpen});
    window.Click(MethodButtonId(2));
    EXPECT_EQ(window.Messages(), (Log{kCannotOpen, kCannotOpen}));
    const std::vector<surface::Pixel> cleared(Shown(kLeftFrame).size(),
                                              surface::MemorySurface::kBackground);
    EXPECT_EQ(Shown(kLeftFrame), cleared);
    EXPECT_EQ(Shown(kRightFrame), cleared);
    // A missing file is told by the message box alone; the cleared right frame carries no note.
    EXPECT_EQ(window.Frame(kRightFrame).Note(), "");
}

TEST_F(DialogTest, RepaintWhileAMessageBoxIsOpenRedrawsWhatTheFramesHold) {
    Start();
    const std::vector<surface::Pixel> before = Shown(kRightFrame);
    std::optional<bool> unchanged;
    window.whileMessageBoxOpen = [&](std::string_view) {
        // A display now would show this other picture.
        folder.Replace(testing_support::Uniform(5, 5, {0, 0, 255}));
        // This paint runs inside the message box, before the display of code 2, and must redraw
        // the held pixels without touching the replaced file.
        window.Paint();
        unchanged = Shown(kRightFrame) == before;
        // Put back before the box closes, because the display that follows reads the file and is
        // compared with the original picture.
        folder.Replace(dialog_testing::TestPicture());
    };
    window.Type(kFsField, "abc");
    window.Click(MethodButtonId(2));
    EXPECT_EQ(unchanged, true);
    EXPECT_EQ(Shown(kRightFrame), Expected(2));
    EXPECT_EQ(window.Messages(), Log{kNotAnInteger});
}

TEST_F(DialogTest, RepaintsRepeatNoMessageButTheNextActionShowsItAgain) {
    Start();
    window.Type(kFsField, "abc");
    window.Click(MethodButtonId(2));
    window.Paint();
    window.Paint();
    EXPECT_EQ(window.Messages(), Log{kNotAnInteger});
    EXPECT_EQ(window.Focus(), kFsField) << "repaints still read the fields";
    window.Click(MethodButtonId(8));
    // The text is still wrong, and the new click counts as a new action, so the same message is
    // due again.
    EXPECT_EQ(window.Messages(), (Log{kNotAnInteger, kNotAnInteger}));
}

TEST_F(DialogTest, ExitAndEscapeEndTheDialogEnterShowsTheDefaultButtonsCode) {
    Start();
    window.Type(kFsField, "abc");
    window.Click(MethodButtonId(2));  // the failed read moves the focus into the field
    ASSERT_EQ(window.Focus(), kFsField);
    window.Type(kFsField, "40");
    // The focus is in an edit field, so Enter acts on the default button, whose code is 16. The 40
    // just typed is read before that display.
    window.PressEnter();
    EXPECT_EQ(dlg.m_nMethod, 16);
    EXPECT_EQ(dlg.m_nFsLevels, 40);
    // Enter must leave the dialog open: there is no end result until Escape gives the cancel id.
    EXPECT_FALSE(window.EndResult());
    window.PressEscape();
    EXPECT_EQ(window.EndResult(), ui::dialog::kIdCancel);
}

}  // namespace
