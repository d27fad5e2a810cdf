// The dialog's handlers, its data exchange and its paint.
#include "app/QuenbyDlg.h"

#include <algorithm>

#include "pipeline/Display.h"
#include "platform/dialog/DataExchange.h"
#include "resources/QuenbyDialog.h"

using namespace resources;

namespace {

// A spin step may leave at most 255: the step that writes 256 is the spin's own.
constexpr std::int32_t kMaxSteppedLevelCount = 255;

}  // namespace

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

CQuenbyDlg::CQuenbyDlg(platform::IconHandle icon)
    : platform::Dialog(QuenbyDialogTemplate()), m_hIcon(icon) {}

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
    pipeline::ShowDisplay(Window().GetFrame(kLeftFrame), Window().GetFrame(kRightFrame),
                          {code, m_bGrayscale != 0, {m_nBayerLevels, m_nFsLevels, m_nSierraLevels}},
                          [this](std::string_view text) { ShowMessage(text); });
    m_nMethod = code;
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
