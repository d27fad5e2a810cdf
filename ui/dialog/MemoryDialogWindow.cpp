// The in-memory dialog window.
#include "ui/dialog/MemoryDialogWindow.h"

#include <algorithm>
#include <utility>

namespace ui::dialog {

MemoryDialogWindow::MemoryDialogWindow(const DialogTemplate& dialogTemplate, BaseUnits units)
    : m_template(dialogTemplate) {
    const surface::Rect client = MapDialogRect(dialogTemplate.rect, units);
    m_clientSize = {client.width, client.height};
    for (const ControlTemplate& control : dialogTemplate.controls) {
        const surface::Rect r = MapDialogRect(control.rect, units);
        switch (control.kind) {
            case ControlKind::kEdit:
                m_texts[control.id] = "";
                break;
            case ControlKind::kCheckBox:
                m_checks[control.id] = 0;
                break;
            case ControlKind::kSpin:
                m_spins.emplace(control.id, UpDown(control.id));
                break;
            case ControlKind::kFrame:
                m_frames[control.id] =
                    std::make_unique<surface::MemorySurface>(surface::Size{r.width, r.height});
                break;
            default:
                break;
        }
    }
}

MemoryDialogWindow::~MemoryDialogWindow() {
    if (m_dialog) m_dialog->Attach(nullptr);
}

void MemoryDialogWindow::Open(Dialog& dialog) {
    m_dialog = &dialog;
    dialog.Attach(this);
    if (!dialog.OnInitDialog()) return;
    const auto first =
        std::find_if(m_template.controls.begin(), m_template.controls.end(),
                     [](const ControlTemplate& c) { return (c.style & kTabStop) != 0; });
    if (first != m_template.controls.end()) m_focus = first->id;
}

const ControlTemplate* MemoryDialogWindow::Control(int id) const {
    const auto it = std::find_if(m_template.controls.begin(), m_template.controls.end(),
                                 [id](const ControlTemplate& c) { return c.id == id; });
    return it == m_template.controls.end() ? nullptr : &*it;
}

void MemoryDialogWindow::Click(int id) {
    if (m_checks.contains(id)) m_checks[id] = m_checks[id] ? 0 : 1;
    m_dialog->OnCommand(id);
}

void MemoryDialogWindow::StepSpin(int spinId, std::int32_t change) {
    m_spins.at(spinId).Step(*this, *m_dialog, change);
}

void MemoryDialogWindow::PressEnter() {
    const ControlTemplate* focused = Control(m_focus);
    if (focused && focused->kind == ControlKind::kPushButton)
        return m_dialog->OnCommand(focused->id);
    for (const ControlTemplate& c : m_template.controls)
        if (c.style & kDefaultButton) return m_dialog->OnCommand(c.id);
}

void MemoryDialogWindow::PressEscape() {
    m_dialog->OnCommand(kIdCancel);
}

void MemoryDialogWindow::Paint() {
    m_dialog->OnPaint();
}

std::vector<std::string> MemoryDialogWindow::Messages() const {
    std::vector<std::string> messages;
    for (const std::string& entry : m_log)
        if (entry.starts_with("message ")) messages.push_back(entry.substr(8));
    return messages;
}

std::string MemoryDialogWindow::GetItemText(int id) {
    Record("get " + std::to_string(id));
    return m_texts[id];
}

void MemoryDialogWindow::SetItemText(int id, std::string_view text) {
    Record("set " + std::to_string(id) + " " + std::string(text));
    m_texts[id] = text;
}

int MemoryDialogWindow::GetCheck(int id) {
    Record("get " + std::to_string(id));
    return m_checks[id];
}

void MemoryDialogWindow::SetCheck(int id, int state) {
    Record("set " + std::to_string(id) + " " + std::to_string(state));
    m_checks[id] = state;
}

void MemoryDialogWindow::FocusAndSelectAll(int id) {
    Record("focus " + std::to_string(id));
    m_focus = id;
    m_selected = m_texts.contains(id);
}

void MemoryDialogWindow::SetBuddy(int spinId, int fieldId) {
    m_spins.at(spinId).SetBuddy(fieldId);
}

void MemoryDialogWindow::SetRange(int spinId, std::int32_t lower, std::int32_t upper) {
    m_spins.at(spinId).SetRange(lower, upper);
}

void MemoryDialogWindow::SetIcon(IconHandle icon, bool big) {
    Record(std::string(big ? "big" : "small") + " icon " + std::to_string(icon.resource));
}

void MemoryDialogWindow::DefaultPaint() {
    Record("default paint");
}
void MemoryDialogWindow::EraseIconBackground() {
    Record("erase icon background");
}

void MemoryDialogWindow::DrawIcon(IconHandle icon, std::int32_t x, std::int32_t y) {
    Record("icon " + std::to_string(icon.resource) + " at " + std::to_string(x) + ", " +
           std::to_string(y));
}

void MemoryDialogWindow::RunAside(AsideWork work, std::function<void()> done) {
    bool wentOn = false;
    work([&wentOn] { wentOn = true; });
    if (wentOn)
        m_asides.push_back(std::move(done));
    else
        done();
}

void MemoryDialogWindow::DeliverAsides() {
    // A done may start another aside, which waits for the next delivery.
    std::vector<std::function<void()>> due;
    due.swap(m_asides);
    for (const std::function<void()>& done : due) done();
}

void MemoryDialogWindow::ShowMessageBox(std::string_view text) {
    Record("message " + std::string(text));
    if (whileMessageBoxOpen) whileMessageBoxOpen(text);
}

void MemoryDialogWindow::DropFiles(const std::vector<std::string>& paths) {
    if (m_acceptsDrops) m_dialog->OnDropFiles(paths);
}

bool MemoryDialogWindow::ChooseFrameCommand(std::string_view caption) {
    for (const MenuCommand& command : m_dialog->FrameMenu())
        if (command.caption == caption) {
            m_dialog->OnCommand(command.id);
            return true;
        }
    return false;
}

std::optional<std::string> MemoryDialogWindow::ChooseFileToOpen(
    std::string_view title, std::span<const FileFilter> filters) {
    m_lastChooser = Chooser{"open", std::string(title), {filters.begin(), filters.end()}, {}};
    return std::exchange(nextChosenFile, std::nullopt);
}

std::optional<std::string> MemoryDialogWindow::ChooseFileToSave(std::string_view title,
                                                                std::span<const FileFilter> filters,
                                                                std::string_view suggested) {
    m_lastChooser = Chooser{
        "save", std::string(title), {filters.begin(), filters.end()}, std::string(suggested)};
    return std::exchange(nextChosenFile, std::nullopt);
}

void MemoryDialogWindow::EndDialog(int result) {
    Record("end " + std::to_string(result));
    m_endResult = result;
}

}  // namespace ui::dialog
