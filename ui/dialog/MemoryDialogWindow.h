// A dialog window held in memory, for tests. It builds its controls from a template, plays the
// user's part (typing, clicks, spin steps, Enter, Esc, repaints) and records every exchange with
// the controls, every focus change and every message box, in order.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "surface/MemorySurface.h"
#include "ui/dialog/Dialog.h"
#include "ui/dialog/UpDown.h"

namespace ui::dialog {

class MemoryDialogWindow final : public DialogWindow {
public:
    // Base units of an 8-point shell font at 96 dots per inch.
    static constexpr BaseUnits kUnits{6, 13};

    explicit MemoryDialogWindow(const DialogTemplate& dialogTemplate, BaseUnits units = kUnits);
    ~MemoryDialogWindow() override;

    // Attaches dialog, runs OnInitDialog and, when it returns true, focuses the first tab stop.
    void Open(Dialog& dialog);

    // The user's side. None of these is recorded, only what the dialog does in answer.
    void Type(int id, std::string text) { m_texts[id] = std::move(text); }
    void Tick(int id, int state) { m_checks[id] = state; }  // without the click's command
    void Click(int id);                                     // a check box toggles first
    void StepSpin(int spinId, std::int32_t change);
    void PressEnter();
    void PressEscape();
    void Paint();
    void SetIconic(bool iconic) { m_iconic = iconic; }
    void SetClientSize(surface::Size size) { m_clientSize = size; }
    void SetIconSize(surface::Size size) { m_iconSize = size; }
    // Drops files onto the window; ignored unless the dialog accepts them.
    void DropFiles(const std::vector<std::string>& paths);
    // Chooses the frames' context-menu entry with this caption; false when there is none.
    bool ChooseFrameCommand(std::string_view caption);
    // What the next file chooser answers (empty: cancelled); it is used up by that chooser.
    std::optional<std::string> nextChosenFile;
    // Runs while a message box is open, as the box's own event loop would.
    std::function<void(std::string_view text)> whileMessageBoxOpen;

    // Work run aside runs at once on the calling thread; the done of one that let its caller go
    // on waits here, as for the event loop, until DeliverAsides runs it.
    void DeliverAsides();
    std::size_t AsidesWaiting() const { return m_asides.size(); }

    // What the dialog did.
    const std::vector<std::string>& Log() const { return m_log; }
    void ClearLog() { m_log.clear(); }
    std::vector<std::string> Messages() const;
    const std::string& Text(int id) { return m_texts[id]; }
    int Check(int id) { return m_checks[id]; }
    int Focus() const { return m_focus; }
    bool WholeTextSelected() const { return m_selected; }
    std::optional<int> EndResult() const { return m_endResult; }
    surface::MemorySurface& Frame(int id) { return *m_frames.at(id); }
    const std::string& Caption() const { return m_caption; }
    bool AcceptsDroppedFiles() const { return m_acceptsDrops; }
    // The last file chooser asked for: "open" or "save", its title, filters and suggestion.
    struct Chooser {
        std::string kind, title;
        std::vector<FileFilter> filters;
        std::string suggested;
    };
    const std::optional<Chooser>& LastChooser() const { return m_lastChooser; }

    // DialogWindow
    std::string GetItemText(int id) override;
    void SetItemText(int id, std::string_view text) override;
    int GetCheck(int id) override;
    void SetCheck(int id, int state) override;
    void FocusAndSelectAll(int id) override;
    void SetBuddy(int spinId, int fieldId) override;
    void SetRange(int spinId, std::int32_t lower, std::int32_t upper) override;
    surface::DrawingSurface& GetFrame(int id) override { return *m_frames.at(id); }
    void SetIcon(IconHandle icon, bool big) override;
    bool IsIconic() override { return m_iconic; }
    surface::Size GetIconSize() override { return m_iconSize; }
    surface::Rect GetClientRect() override {
        return {0, 0, m_clientSize.width, m_clientSize.height};
    }
    void DefaultPaint() override;
    void EraseIconBackground() override;
    void DrawIcon(IconHandle icon, std::int32_t x, std::int32_t y) override;
    void RunAside(AsideWork work, std::function<void()> done) override;
    void ShowMessageBox(std::string_view text) override;
    void EndDialog(int result) override;
    void SetCaption(std::string_view text) override { m_caption = text; }
    void DragAcceptFiles(bool accept) override { m_acceptsDrops = accept; }
    std::optional<std::string> ChooseFileToOpen(std::string_view title,
                                                std::span<const FileFilter> filters) override;
    std::optional<std::string> ChooseFileToSave(std::string_view title,
                                                std::span<const FileFilter> filters,
                                                std::string_view suggested) override;

private:
    void Record(std::string entry) { m_log.push_back(std::move(entry)); }
    const ControlTemplate* Control(int id) const;

    const DialogTemplate& m_template;
    Dialog* m_dialog = nullptr;
    std::map<int, std::string> m_texts;
    std::map<int, int> m_checks;
    std::map<int, UpDown> m_spins;
    std::map<int, std::unique_ptr<surface::MemorySurface>> m_frames;
    std::vector<std::string> m_log;
    surface::Size m_clientSize;
    surface::Size m_iconSize{32, 32};
    int m_focus = 0;
    bool m_selected = false;
    bool m_iconic = false;
    std::optional<int> m_endResult;
    std::string m_caption;
    bool m_acceptsDrops = false;
    std::optional<Chooser> m_lastChooser;
    std::vector<std::function<void()>> m_asides;
};

}  // namespace ui::dialog
