// The dialog's handlers, its data exchange and its paint.
#include "app/QuenbyDlg.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <new>

#include "halftone/BuiltInPalettes.h"
#include "halftone/Threads.h"
#include "image/Formats.h"
#include "image/OutputFormat.h"
#include "image/PictureWriter.h"
#include "pipeline/OutputNames.h"
#include "pipeline/PaletteChoice.h"
#include "resources/QuenbyDialog.h"
#include "ui/dialog/DataExchange.h"

using namespace resources;

namespace {

// The one place the dialog's level-count fields meet the methods: each field holds the level
// count of the method whose caption labels it.
struct LevelCountField {
    int code;
    // A pointer to member, so that one constant table serves any dialog object; this->*field.count
    // reaches the number.
    std::int32_t CQuenbyDlg::*count;
};
constexpr LevelCountField kBayerCount{100, &CQuenbyDlg::m_nBayerLevels};
constexpr LevelCountField kFsCount{200, &CQuenbyDlg::m_nFsLevels};
constexpr LevelCountField kSierraCount{300, &CQuenbyDlg::m_nSierraLevels};
// RenderOf and TakesMoreLevels both search this table: a code listed here gets its count from its
// own field, and a counted method left out of it falls back on m_more.levelCount.
constexpr LevelCountField kLevelCountFields[] = {kBayerCount, kFsCount, kSierraCount};

// A spin step may leave at most 255: the step that writes 256 is the spin's own.
constexpr std::int32_t kMaxSteppedLevelCount = 255;

constexpr char kOpenCaption[] = "Open picture\u2026";
constexpr char kSaveCaption[] = "Save result as\u2026";

// "*.png" for "png".
std::string Pattern(std::string_view extension) {
    std::string pattern = "*.";
    pattern.append(extension);
    return pattern;
}

// What the reader takes is told by content; the names only narrow the chooser's list.
std::vector<ui::dialog::FileFilter> ReadableFilters() {
    ui::dialog::FileFilter pictures{"Pictures", {}};
    for (const image::ReadFormat& format : image::ReadFormats())
        for (const std::string_view extension : format.extensions)
            pictures.patterns.push_back(Pattern(extension));
    return {pictures, {"All files", {"*"}}};
}

// A palette file is a palette's text or a picture, told by content too.
std::vector<ui::dialog::FileFilter> PaletteFilters() {
    ui::dialog::FileFilter palettes{"Palettes", {"*.gpl", "*.hex", "*.txt"}};
    for (const image::ReadFormat& format : image::ReadFormats())
        for (const std::string_view extension : format.extensions)
            palettes.patterns.push_back(Pattern(extension));
    return {palettes, {"All files", {"*"}}};
}

// Every output format, the default first: the chooser's default.
std::vector<ui::dialog::FileFilter> WritableFilters() {
    std::vector<ui::dialog::FileFilter> filters;
    const auto add = [&filters](const image::WriteFormat& format) {
        std::string name(format.name);
        // std::toupper needs a value that an unsigned char can hold, and a plain char may be
        // negative, hence the cast.
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        filters.push_back({name, {Pattern(format.name)}});
    };
    add(image::WriteFormatOf(image::kDefaultOutputFormat));
    for (const image::WriteFormat& format : image::WriteFormats())
        if (format.format != image::kDefaultOutputFormat) add(format);
    return filters;
}

}  // namespace

std::int32_t LevelCountOf(const pipeline::RenderSpec& renderSpec) {
    return pipeline::DisplayedRender(renderSpec).levelCount;
}

// Marks a stretch in which a repaint must not start a display.
class CQuenbyDlg::Busy {
public:
    // A count rather than a flag, because these stretches nest: a button click holds one through
    // its UserAction, RunMethod a second and a message box a third. OnPaint may start a display
    // only when the last has ended.
    explicit Busy(CQuenbyDlg& dialog) : m_dialog(dialog) { ++m_dialog.m_nBusy; }
    ~Busy() { --m_dialog.m_nBusy; }
    // A copy would lower the count twice for a single raise.
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    CQuenbyDlg& m_dialog;
};

// One user action: messages shown before it may be shown again.
class CQuenbyDlg::UserAction {
public:
    explicit UserAction(CQuenbyDlg& dialog) : m_dialog(dialog), m_busy(dialog) {
        // Only the outermost action forgets the messages. One that starts inside another, say
        // while a message box is open, keeps the list, so the same text does not come up twice.
        if (m_dialog.m_nActions++ == 0) m_dialog.m_shownMessages.clear();
    }
    ~UserAction() { --m_dialog.m_nActions; }
    UserAction(const UserAction&) = delete;
    UserAction& operator=(const UserAction&) = delete;

private:
    CQuenbyDlg& m_dialog;
    Busy m_busy;
};

CQuenbyDlg::CQuenbyDlg(ui::dialog::IconHandle icon, std::string picture)
    : ui::dialog::Dialog(QuenbyDialogTemplate()), m_hIcon(icon), m_picture(std::move(picture)) {
    // A palette method thus has a palette from the first display on. The built-in list must not be
    // empty, as front() is taken unchecked.
    m_more.palette =
        std::make_shared<halftone::Palette>(halftone::BuiltInPalettes().front().palette);
}

std::string CQuenbyDlg::Caption() const {
    if (m_picture.empty()) return "Quenby";
    const std::filesystem::path path(m_picture);
    // The comparison is on normalised text and does not touch the disk: "./a.png" equals "a.png",
    // but an absolute path to the same file does not and gets its name in the caption.
    if (path.lexically_normal() == std::filesystem::path(pipeline::kPicturePath).lexically_normal())
        return "Quenby";
    return path.filename().string() + " \u2014 Quenby";
}

// Keeps the method shown and changes only the picture. If a read is under way, RunMethod starts no
// second one; Arrived then sees that the path differs and reads the new picture.
void CQuenbyDlg::ChoosePicture(std::string path) {
    m_picture = std::move(path);
    Window().SetCaption(Caption());
    RunMethod(m_nMethod);
}

void CQuenbyDlg::OnDropFiles(const std::vector<std::string>& paths) {
    if (paths.empty()) return;
    UserAction action(*this);
    ChoosePicture(paths.front());
}

std::vector<ui::dialog::MenuCommand> CQuenbyDlg::FrameMenu() const {
    return {{kOpenPictureCommand, kOpenCaption}, {kSaveResultCommand, kSaveCaption}};
}

void CQuenbyDlg::OnOpenPicture() {
    Busy busy(*this);
    const std::vector<ui::dialog::FileFilter> filters = ReadableFilters();
    if (auto path = Window().ChooseFileToOpen("Open picture", filters)) ChoosePicture(*path);
}

void CQuenbyDlg::OnSaveResult() {
    Busy busy(*this);
    // Tested before the chooser opens, so that nobody picks a name for nothing. SaveResult tests
    // again because it can be called without this method.
    if (m_picture.empty()) {
        ShowMessage("There is no result to save: open a picture first.");
        return;
    }
    // Beside the picture, named as quenby-render names the same render.
    const std::filesystem::path picture(m_picture);
    const std::string extension(image::FormatName(image::kDefaultOutputFormat));
    // A code without a row in the method table has no render to name the file by, so the code
    // itself stands between stem and extension.
    const std::string name =
        m_shown.method
            ? pipeline::OutputName(m_picture, pipeline::DisplayedRender(m_shown), extension)
            : pipeline::OutputStem(m_picture) + "." + std::to_string(m_nMethod) + "." + extension;
    const std::string suggested = (picture.parent_path() / name).string();
    const std::vector<ui::dialog::FileFilter> filters = WritableFilters();
    if (auto path = Window().ChooseFileToSave("Save result as", filters, suggested))
        SaveResult(*path);
}

bool CQuenbyDlg::SaveResult(std::string path) {
    if (m_picture.empty()) {
        ShowMessage("There is no result to save: open a picture first.");
        return false;
    }
    std::optional<image::OutputFormat> format = image::FormatOfPath(path);
    // Only a name without an extension gets the default format: "out" becomes "out." plus the
    // format's name. An unknown extension is reported instead, and so is a lone final dot, which
    // std::filesystem counts as an extension.
    if (!format && std::filesystem::path(path).extension().empty()) {
        format = image::kDefaultOutputFormat;
        path += '.';
        path += image::FormatName(*format);
    }
    if (!format) {
        ShowMessage("Cannot tell the format from the extension of " + path +
                    " (known: " + image::KnownFormatNames() + ").");
        return false;
    }
    // m_result is empty from the start of a display until its picture arrives, and stays empty
    // when that display failed; m_reading tells the two apart, and m_noResult holds the reason for
    // the failure.
    if (!m_result) {
        ShowMessage(m_reading ? "Nothing to save yet: " + m_picture + " is still being read."
                              : m_noResult);
        return false;
    }
    const image::WriteResult written =
        image::WritePicture(*m_result, path, *format, halftone::ThreadPoolInUse());
    switch (written.kind) {
        case image::WriteFailure::kNone:
            return true;
        case image::WriteFailure::kRefused:
            ShowMessage(path + ": " + written.message);
            return false;
        case image::WriteFailure::kInputOutput:
            ShowMessage("Cannot write " + path + ": " + written.message);
            return false;
    }
    return false;
}

void CQuenbyDlg::ShowMessage(std::string_view text) {
    // The order matters: without a window the text is not entered in the set, so it can still be
    // shown later. A text already in the set since the current action began is dropped, which
    // keeps repaints from repeating it.
    if (!IsAttached() || !m_shownMessages.emplace(text).second) return;
    Busy busy(*this);
    Window().ShowMessageBox(text);
}

// Serves both directions: UpdateData(true) brings the controls into the members, UpdateData(false)
// writes the members back. The three counts are exchanged before the first range is checked.
void CQuenbyDlg::DoDataExchange(ui::dialog::DataExchange& dx) {
    ui::dialog::Dialog::DoDataExchange(dx);
    ui::dialog::DDX_Text(dx, kFsField, m_nFsLevels);
    ui::dialog::DDX_Text(dx, kBayerField, m_nBayerLevels);
    ui::dialog::DDX_Text(dx, kSierraField, m_nSierraLevels);
    ui::dialog::DDV_MinMaxInt(dx, m_nFsLevels, pipeline::kMinLevelCount, pipeline::kMaxLevelCount);
    ui::dialog::DDV_MinMaxInt(dx, m_nBayerLevels, pipeline::kMinLevelCount,
                              pipeline::kMaxLevelCount);
    ui::dialog::DDV_MinMaxInt(dx, m_nSierraLevels, pipeline::kMinLevelCount,
                              pipeline::kMaxLevelCount);
    ui::dialog::DDX_Check(dx, kGrayscaleBox, m_bGrayscale);
}

bool CQuenbyDlg::OnInitDialog() {
    ui::dialog::Dialog::OnInitDialog();
    Window().SetIcon(m_hIcon, true);
    Window().SetIcon(m_hIcon, false);
    Window().SetBuddy(kFsSpin, kFsField);
    Window().SetBuddy(kBayerSpin, kBayerField);
    Window().SetBuddy(kSierraSpin, kSierraField);
    for (const int spin : {kFsSpin, kBayerSpin, kSierraSpin})
        Window().SetRange(spin, pipeline::kMinLevelCount, pipeline::kMaxLevelCount);
    Window().SetCaption(Caption());
    Window().DragAcceptFiles(true);
    return true;
}

void CQuenbyDlg::OnPaint() {
    if (Window().IsIconic()) {
        Window().EraseIconBackground();
        const surface::Size icon = Window().GetIconSize();
        const surface::Rect client = Window().GetClientRect();
        // Truncating divisions: a 0-pixel client and a 32-pixel icon give -15, not -16.
        const std::int32_t x = (client.width - icon.width + 1) / 2;
        // Adding 1 rounds an odd gap up: a 65-pixel client and a 32-pixel icon give 34 / 2 = 17.
        const std::int32_t y = (client.height - icon.height + 1) / 2;
        Window().DrawIcon(m_hIcon, x, y);
    } else {
        ui::dialog::Dialog::OnPaint();
    }
    // A paint runs the current method again, iconic or not. While a display, a chooser or a
    // message box holds a Busy, the paint stops here, so a display cannot start another from
    // within.
    if (m_nBusy == 0) RunMethod(m_nMethod);
}

// Method buttons come first, then the grayscale box and the two file commands, each inside a
// UserAction that lasts until its handler returns. Other ids, such as the cancel id that the Quit
// entry sends, go to the base class.
void CQuenbyDlg::OnCommand(int id) {
    if (const MethodButton* button = FindMethodButton(id)) {
        UserAction action(*this);
        return RunMethod(button->code);
    }
    if (id == kGrayscaleBox) {
        UserAction action(*this);
        return OnGrayscaleClicked();
    }
    if (id == kOpenPictureCommand || id == kSaveResultCommand) {
        UserAction action(*this);
        return id == kOpenPictureCommand ? OnOpenPicture() : OnSaveResult();
    }
    ui::dialog::Dialog::OnCommand(id);
}

void CQuenbyDlg::OnDeltapos(const ui::dialog::UpDownNotification& notification, int* pResult) {
    UserAction action(*this);
    switch (notification.spinId) {
        case kFsSpin:
            return OnDeltaposFsSpin(notification, pResult);
        case kBayerSpin:
            return OnDeltaposBayerSpin(notification, pResult);
        case kSierraSpin:
            return OnDeltaposSierraSpin(notification, pResult);
        default:
            return ui::dialog::Dialog::OnDeltapos(notification, pResult);
    }
}

// One read, and what it gave; shared between the dialog and the thread that reads.
struct CQuenbyDlg::Read {
    std::string path;
    // Written by the reading function before it calls goOn, and passed to ShowReading for the note
    // shown while the read goes on.
    std::int32_t width = 0, height = 0;  // once the header is known
    pipeline::DisplayPicture picture;
    bool aside = false;  // arrives after the display that asked for it has returned
};

// Takes effect with the next read: ReadPicture copies both limits into the function it starts, so
// a read under way keeps the old ones.
void CQuenbyDlg::SetReadLimits(std::uint64_t rowLimit, std::uint64_t waitLimit) {
    m_rowLimit = rowLimit;
    m_waitLimit = waitLimit;
}

// Every display goes through here. It fixes what to show in m_shown and starts a read, and Arrived
// draws the result. During a read a further call only replaces m_shown, so the picture appears
// with the latest choice.
void CQuenbyDlg::RunMethod(int code) {
    Busy busy(*this);
    // Must precede RenderOf, which takes the counts and the grayscale setting from the members and
    // not from the controls.
    UpdateData(true);
    m_shown = RenderOf(code);
    m_displayStart = std::chrono::steady_clock::now();
    if (m_picture.empty()) {
        surface::DrawingSurface& left = Window().GetFrame(kLeftFrame);
        surface::DrawingSurface& right = Window().GetFrame(kRightFrame);
        // The frames' inner areas, as a display draws them.
        const surface::Rect client = right.GetClientRect();
        // Two pixels are left free on each side: a 100 by 80 client gives 96 by 76 at (2, 2). The
        // right frame's size serves for both frames.
        const surface::Rect inner{2, 2, client.width - 4, client.height - 4};
        left.FillBackground(inner);
        right.FillBackground(inner);
        left.DrawNote(inner, kNoPictureNote);
        m_nMethod = code;
        return DisplayDone();
    }
    // The right frame is about to show another result; its memory goes to the new read.
    m_result.reset();
    m_noResult.clear();
    // A read under way shows this display too when it arrives.
    if (!m_reading) ReadPicture();
    // Set before DisplayDone, because the observers read m_nMethod to learn which method is shown.
    m_nMethod = code;
    if (!m_reading) DisplayDone();
}

void CQuenbyDlg::DisplayDone() {
    // Stored before the observers run, so that they can read the time of the display just
    // finished.
    m_displaySeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - m_displayStart).count();
    for (const auto& observer : m_onDisplay) observer();
}

void CQuenbyDlg::ReadPicture() {
    // Both functions below hold the pointer, so the data lives until the last of them is done with
    // it.
    auto read = std::make_shared<Read>();
    read->path = m_picture;
    // Set before RunAside, because a short read may finish, and Arrived clear the flag, before
    // RunAside returns.
    m_reading = true;
    Window().RunAside(
        [read, rowLimit = m_rowLimit, waitLimit = m_waitLimit](const std::function<void()>& goOn) {
            try {
                read->picture = pipeline::ReadForDisplay(
                    read->path, rowLimit, [&](std::int32_t width, std::int32_t height) {
                        read->width = width;
                        read->height = height;
                        // The product is formed in 64 bits, so large pictures do not overflow it.
                        // At 24 bits a pixel, 1000 by 800 comes to at least 3000 * 800 = 2,400,000
                        // bytes; above waitLimit the caller need not wait for the pixels.
                        if (image::StrideOf(24, width) * static_cast<std::uint64_t>(height) >
                            waitLimit)
                            goOn();
                    });
            } catch (const std::bad_alloc&) {
                // Running out of memory becomes an ordinary load failure with a null picture, so
                // that it reaches Arrived as other failures do and does not escape from the
                // reading function.
                read->picture = {nullptr, {image::LoadFailure::kOutOfMemory, "out of memory"}};
            }
        },
        [this, read] { Arrived(*read); });
    // The picture is already in the frames; the reading note would be drawn over it.
    if (!m_reading) return;
    read->aside = true;
    pipeline::ShowReading(Window().GetFrame(kLeftFrame), Window().GetFrame(kRightFrame), read->path,
                          read->width, read->height);
}

void CQuenbyDlg::Arrived(Read& read) {
    m_reading = false;
    // m_reading is cleared first, so this starts a fresh read of the current picture, and the
    // outdated one is not drawn.
    if (read.path != m_picture) return ReadPicture();  // replaced meanwhile
    Busy busy(*this);
    std::string reported;
    pipeline::ShowPicture(
        Window().GetFrame(kLeftFrame), Window().GetFrame(kRightFrame), m_shown,
        [&](std::string_view text) {
            // Kept apart from ShowMessage, which may drop a repeated text: SaveResult still needs
            // the reason.
            reported = text;
            ShowMessage(text);
        },
        m_picture, read.picture);
    // Taken after ShowPicture has used it, and kept for SaveResult. On failure the pointer is
    // null, and the reason is the message reported or, without one, the path and the read's error.
    m_result = std::move(read.picture.picture);
    if (!m_result)
        m_noResult = reported.empty() ? m_picture + ": " + read.picture.error.message : reported;
    // With aside set, the RunMethod that asked for the picture has returned without calling
    // DisplayDone, so the observers are told from here.
    if (read.aside) DisplayDone();
}

pipeline::RenderSpec CQuenbyDlg::RenderOf(int code) const {
    pipeline::RenderSpec renderSpec{pipeline::FindMethod(code), 0, m_bGrayscale != 0};
    // An unknown code yields a null method with count 0; the lines below dereference the method.
    if (!renderSpec.method) return renderSpec;
    // This test and the table below exclude each other. Code 200 takes m_nFsLevels, a counted
    // method outside the table takes m_more.levelCount, and a method with neither keeps 0.
    if (TakesMoreLevels(code)) renderSpec.levelCount = m_more.levelCount;
    for (const LevelCountField& field : kLevelCountFields)
        if (field.code == code) renderSpec.levelCount = this->*field.count;
    renderSpec.options = pipeline::OptionsTaken(*renderSpec.method, m_more.options);
    if (renderSpec.method->NeedsPalette()) {
        renderSpec.palette = m_more.palette;
        // The setting alone is not enough: the method must take it and the palette must have
        // device colours. m_more.device itself stays as set, so it applies again once a suitable
        // palette is chosen.
        renderSpec.device = m_more.device &&
                            renderSpec.method->Takes(pipeline::MethodOption::kDevice) &&
                            m_more.palette && !m_more.palette->device.empty();
    }
    return renderSpec;
}

// False for an unknown code, for a method with fixed levels, and for 100, 200 and 300, which have
// fields of their own. The "More methods" group enables its level spin by the same answer.
bool CQuenbyDlg::TakesMoreLevels(int code) {
    const pipeline::MethodInfo* method = pipeline::FindMethod(code);
    return method && method->TakesLevelCount() &&
           std::none_of(std::begin(kLevelCountFields), std::end(kLevelCountFields),
                        [code](const LevelCountField& field) { return field.code == code; });
}

void CQuenbyDlg::ShowMethod(int code) {
    UserAction action(*this);
    RunMethod(code);
}

void CQuenbyDlg::ChoosePalette(std::shared_ptr<const halftone::Palette> palette) {
    UserAction action(*this);
    m_more.palette = std::move(palette);
    RunMethod(m_nMethod);
}

bool CQuenbyDlg::ChoosePaletteFile(const std::string& path) {
    pipeline::PaletteChoice choice = pipeline::ReadPaletteFileAt(path);
    if (!choice.palette) {
        // Opened here because the file chooser's caller holds only a Busy; without an action, a
        // message shown before would stay suppressed. On success ChoosePalette opens its own.
        UserAction action(*this);
        ShowMessage(choice.error +
                    (m_more.palette ? "\nThe palette stays " + m_more.palette->name + "." : ""));
        return false;
    }
    ChoosePalette(std::move(choice.palette));
    return true;
}

bool CQuenbyDlg::OnChoosePaletteFile() {
    Busy busy(*this);
    const std::vector<ui::dialog::FileFilter> filters = PaletteFilters();
    const std::optional<std::string> path = Window().ChooseFileToOpen("Palette file", filters);
    // A cancelled chooser returns false without a message.
    return path && ChoosePaletteFile(*path);
}

void CQuenbyDlg::OnGrayscaleClicked() {
    UpdateData(true);
    RunMethod(m_nMethod);
}

// levels must be one of the members that DoDataExchange fills, so that the first UpdateData puts
// the typed number into it. With 2147483647 typed, a step of 1 gives 2147483648 in 64 bits and is
// clamped to 255.
void CQuenbyDlg::StepLevels(std::int32_t& levels, std::int32_t change) {
    UpdateData(true);
    // In 64 bits: a typed count may sit at the edge of the 32-bit range.
    levels = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::int64_t{levels} + change, pipeline::kMinLevelCount, kMaxSteppedLevelCount));
    // Recheck and RunMethod read the fields again; without this write the old number would replace
    // the stepped one.
    UpdateData(false);
}

void CQuenbyDlg::OnDeltaposFsSpin(const ui::dialog::UpDownNotification& notification,
                                  int* pResult) {
    // The step comes first, then the display of this field's own method, even when another method
    // was shown before.
    StepLevels(m_nFsLevels, notification.iDelta);
    ApplyFsLevels();
    *pResult = 0;
}

void CQuenbyDlg::OnDeltaposBayerSpin(const ui::dialog::UpDownNotification& notification,
                                     int* pResult) {
    StepLevels(m_nBayerLevels, notification.iDelta);
    ApplyBayerLevels();
    *pResult = 0;
}

void CQuenbyDlg::OnDeltaposSierraSpin(const ui::dialog::UpDownNotification& notification,
                                      int* pResult) {
    StepLevels(m_nSierraLevels, notification.iDelta);
    ApplySierraLevels();
    *pResult = 0;
}

void CQuenbyDlg::Recheck(std::int32_t& levels, int code) {
    UpdateData(true);
    if (levels != pipeline::CutLevelCount(levels)) {
        levels = pipeline::CutLevelCount(levels);
        // RunMethod exchanges the data once more, so the cut count must be in the field by then or
        // the uncut one would come back. A count that needs no cut leaves the field untouched.
        UpdateData(false);
    }
    RunMethod(code);
}

void CQuenbyDlg::ApplyFsLevels() {
    // Count and code come from the same constant, so a field cannot be paired with another field's
    // method.
    Recheck(this->*kFsCount.count, kFsCount.code);
}
void CQuenbyDlg::ApplyBayerLevels() {
    Recheck(this->*kBayerCount.count, kBayerCount.code);
}
void CQuenbyDlg::ApplySierraLevels() {
    Recheck(this->*kSierraCount.count, kSierraCount.code);
}
