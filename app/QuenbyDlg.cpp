// The dialog's handlers, its data exchange and its paint.
#include "app/QuenbyDlg.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>

#include "halftone/Threads.h"
#include "image/OutputFormat.h"
#include "image/PictureWriter.h"
#include "pipeline/OutputNames.h"
#include "resources/QuenbyDialog.h"
#include "ui/dialog/DataExchange.h"

using namespace resources;

namespace {

// A spin step may leave at most 255: the step that writes 256 is the spin's own.
constexpr std::int32_t kMaxSteppedLevelCount = 255;

constexpr char kOpenCaption[] = "Open picture\u2026";
constexpr char kSaveCaption[] = "Save result as\u2026";

// What the reader takes is told by content; the names only narrow the chooser's list.
std::vector<platform::FileFilter> ReadableFilters() {
    return {{"Pictures",
             {"*.bmp", "*.dib", "*.png", "*.jpg", "*.jpeg", "*.jpe", "*.pbm", "*.pgm", "*.ppm",
              "*.pnm"}},
            {"All files", {"*"}}};
}

// Every output format, PNG first: the chooser's default.
std::vector<platform::FileFilter> WritableFilters() {
    std::vector<platform::FileFilter> filters;
    for (const image::OutputFormat format :
         {image::OutputFormat::kPng, image::OutputFormat::kBmp, image::OutputFormat::kPbm,
          image::OutputFormat::kPgm, image::OutputFormat::kPpm}) {
        std::string name(image::FormatName(format));
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        filters.push_back({name, {"*." + std::string(image::FormatName(format))}});
    }
    return filters;
}

}  // namespace

std::int32_t LevelCountOf(const pipeline::ProcessSettings& settings) {
    const pipeline::ProcessSettings cut = pipeline::DisplayedSettings(settings);
    switch (settings.code) {
        case 100:
            return cut.levels.bayer;
        case 200:
            return cut.levels.fs;
        case 300:
            return cut.levels.sierra;
        default:
            return 0;
    }
}

// Marks a stretch in which a repaint must not start a display.
class CQuenbyDlg::Busy {
public:
    explicit Busy(CQuenbyDlg& dialog) : m_dialog(dialog) { ++m_dialog.m_nBusy; }
    ~Busy() { --m_dialog.m_nBusy; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    CQuenbyDlg& m_dialog;
};

// One user action: messages shown before it may be shown again.
class CQuenbyDlg::UserAction {
public:
    explicit UserAction(CQuenbyDlg& dialog) : m_dialog(dialog), m_busy(dialog) {
        if (m_dialog.m_nActions++ == 0) m_dialog.m_shownMessages.clear();
    }
    ~UserAction() { --m_dialog.m_nActions; }
    UserAction(const UserAction&) = delete;
    UserAction& operator=(const UserAction&) = delete;

private:
    CQuenbyDlg& m_dialog;
    Busy m_busy;
};

CQuenbyDlg::CQuenbyDlg(platform::IconHandle icon, std::string picture)
    : platform::Dialog(QuenbyDialogTemplate()), m_hIcon(icon), m_picture(std::move(picture)) {}

std::string CQuenbyDlg::Caption() const {
    if (m_picture.empty()) return "Quenby";
    const std::filesystem::path path(m_picture);
    if (path.lexically_normal() == std::filesystem::path(pipeline::kPicturePath).lexically_normal())
        return "Quenby";
    return path.filename().string() + " \u2014 Quenby";
}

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

std::vector<platform::MenuCommand> CQuenbyDlg::FrameMenu() const {
    return {{kOpenPictureCommand, kOpenCaption}, {kSaveResultCommand, kSaveCaption}};
}

void CQuenbyDlg::OnOpenPicture() {
    Busy busy(*this);
    const std::vector<platform::FileFilter> filters = ReadableFilters();
    if (auto path = Window().ChooseFileToOpen("Open picture", filters)) ChoosePicture(*path);
}

void CQuenbyDlg::OnSaveResult() {
    Busy busy(*this);
    if (m_picture.empty()) {
        ShowMessage("There is no result to save: open a picture first.");
        return;
    }
    // Beside the picture, named as quenby-render names the same render.
    const std::filesystem::path picture(m_picture);
    const pipeline::MethodInfo* method = pipeline::FindMethod(m_shown.code);
    const std::string name =
        method ? pipeline::OutputName(m_picture, *method, LevelCountOf(m_shown), "png")
               : pipeline::OutputStem(m_picture) + "." + std::to_string(m_shown.code) + ".png";
    const std::string suggested = (picture.parent_path() / name).string();
    const std::vector<platform::FileFilter> filters = WritableFilters();
    if (auto path = Window().ChooseFileToSave("Save result as", filters, suggested))
        SaveResult(*path);
}

bool CQuenbyDlg::SaveResult(std::string path) {
    if (m_picture.empty()) {
        ShowMessage("There is no result to save: open a picture first.");
        return false;
    }
    std::optional<image::OutputFormat> format = image::FormatOfPath(path);
    if (!format && std::filesystem::path(path).extension().empty()) {
        path += ".png";
        format = image::OutputFormat::kPng;
    }
    if (!format) {
        ShowMessage("Cannot tell the format from the extension of " + path +
                    " (known: " + image::KnownFormatNames() + ").");
        return false;
    }
    image::CMyDIB result;
    if (!result.Load(m_picture)) {
        const image::LoadError& error = result.GetLastError();
        ShowMessage(error.kind == image::LoadFailure::kCannotOpen
                        ? image::UnableToOpenText(m_picture)
                        : m_picture + ": " + error.message);
        return false;
    }
    if (pipeline::ProcessPicture(result, pipeline::DisplayedSettings(m_shown)) ==
        pipeline::Applied::kNoMemory) {
        const pipeline::MethodInfo* method = pipeline::FindMethod(m_shown.code);
        ShowMessage(pipeline::NoMemoryMessage(method ? method->caption : "this method",
                                              result.GetWidth(), result.GetHeight()));
        return false;
    }
    result.ReleaseWork();  // its pages can then hold the file's
    const image::WriteResult written =
        image::WritePicture(result, path, *format, halftone::ThreadPoolInUse());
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
    if (!IsAttached() || !m_shownMessages.emplace(text).second) return;
    Busy busy(*this);
    Window().ShowMessageBox(text);
}

void CQuenbyDlg::DoDataExchange(platform::DataExchange& dx) {
    platform::Dialog::DoDataExchange(dx);
    platform::DDX_Text(dx, kFsField, m_nFsLevels);
    platform::DDX_Text(dx, kBayerField, m_nBayerLevels);
    platform::DDX_Text(dx, kSierraField, m_nSierraLevels);
    platform::DDV_MinMaxInt(dx, m_nFsLevels, pipeline::kMinLevelCount, pipeline::kMaxLevelCount);
    platform::DDV_MinMaxInt(dx, m_nBayerLevels, pipeline::kMinLevelCount, pipeline::kMaxLevelCount);
    platform::DDV_MinMaxInt(dx, m_nSierraLevels, pipeline::kMinLevelCount,
                            pipeline::kMaxLevelCount);
    platform::DDX_Check(dx, kGrayscaleBox, m_bGrayscale);
}

bool CQuenbyDlg::OnInitDialog() {
    platform::Dialog::OnInitDialog();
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
        const platform::Size icon = Window().GetIconSize();
        const platform::Rect client = Window().GetClientRect();
        // Truncating divisions: a 0-pixel client and a 32-pixel icon give -15, not -16.
        const std::int32_t x = (client.width - icon.width + 1) / 2;
        const std::int32_t y = (client.height - icon.height + 1) / 2;
        Window().DrawIcon(m_hIcon, x, y);
    } else {
        platform::Dialog::OnPaint();
    }
    if (m_nBusy == 0) RunMethod(m_nMethod);
}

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
    platform::Dialog::OnCommand(id);
}

void CQuenbyDlg::OnDeltapos(const platform::UpDownNotification& notification, int* pResult) {
    UserAction action(*this);
    switch (notification.spinId) {
        case kFsSpin:
            return OnDeltaposFsSpin(notification, pResult);
        case kBayerSpin:
            return OnDeltaposBayerSpin(notification, pResult);
        case kSierraSpin:
            return OnDeltaposSierraSpin(notification, pResult);
        default:
            return platform::Dialog::OnDeltapos(notification, pResult);
    }
}

void CQuenbyDlg::RunMethod(int code) {
    Busy busy(*this);
    UpdateData(true);
    m_shown = {code, m_bGrayscale != 0, {m_nBayerLevels, m_nFsLevels, m_nSierraLevels}};
    const auto start = std::chrono::steady_clock::now();
    if (m_picture.empty()) {
        platform::DrawingSurface& left = Window().GetFrame(kLeftFrame);
        platform::DrawingSurface& right = Window().GetFrame(kRightFrame);
        // The frames' inner areas, as a display draws them.
        const platform::Rect client = right.GetClientRect();
        const platform::Rect inner{2, 2, client.width - 4, client.height - 4};
        left.FillBackground(inner);
        right.FillBackground(inner);
        left.DrawNote(inner, kNoPictureNote);
    } else {
        pipeline::ShowDisplay(
            Window().GetFrame(kLeftFrame), Window().GetFrame(kRightFrame), m_shown,
            [this](std::string_view text) { ShowMessage(text); }, m_picture);
    }
    m_displaySeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m_nMethod = code;
    for (const auto& observer : m_onDisplay) observer();
}

void CQuenbyDlg::ShowMethod(int code) {
    UserAction action(*this);
    RunMethod(code);
}

void CQuenbyDlg::OnGrayscaleClicked() {
    UpdateData(true);
    RunMethod(m_nMethod);
}

void CQuenbyDlg::StepLevels(std::int32_t& levels, std::int32_t change) {
    UpdateData(true);
    // In 64 bits: a typed count may sit at the edge of the 32-bit range.
    levels = static_cast<std::int32_t>(std::clamp<std::int64_t>(
        std::int64_t{levels} + change, pipeline::kMinLevelCount, kMaxSteppedLevelCount));
    UpdateData(false);
}

void CQuenbyDlg::OnDeltaposFsSpin(const platform::UpDownNotification& notification, int* pResult) {
    StepLevels(m_nFsLevels, notification.iDelta);
    ApplyFsLevels();
    *pResult = 0;
}

void CQuenbyDlg::OnDeltaposBayerSpin(const platform::UpDownNotification& notification,
                                     int* pResult) {
    StepLevels(m_nBayerLevels, notification.iDelta);
    ApplyBayerLevels();
    *pResult = 0;
}

void CQuenbyDlg::OnDeltaposSierraSpin(const platform::UpDownNotification& notification,
                                      int* pResult) {
    StepLevels(m_nSierraLevels, notification.iDelta);
    ApplySierraLevels();
    *pResult = 0;
}

void CQuenbyDlg::Recheck(std::int32_t& levels, int code) {
    UpdateData(true);
    if (levels != pipeline::CutLevelCount(levels)) {
        levels = pipeline::CutLevelCount(levels);
        UpdateData(false);
    }
    RunMethod(code);
}

void CQuenbyDlg::ApplyFsLevels() {
    Recheck(m_nFsLevels, 200);
}
void CQuenbyDlg::ApplyBayerLevels() {
    Recheck(m_nBayerLevels, 100);
}
void CQuenbyDlg::ApplySierraLevels() {
    Recheck(m_nSierraLevels, 300);
}
