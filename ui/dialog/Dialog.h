// A modal dialog as Quenby's logic sees it: the window that carries its controls, and the
// behaviour that answers the window's events. The logic is written against these interfaces only,
// so the same dialog runs on real widgets and on an in-memory window in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "surface/DrawingSurface.h"
#include "surface/Geometry.h"
#include "ui/dialog/DialogTemplate.h"

namespace ui::dialog {

class DataExchange;
class Dialog;

// The command of the cancel button and of the Esc key.
inline constexpr int kIdCancel = 2;

// An icon resource; the window looks its pictures up.
struct IconHandle {
    int resource = 0;
    friend bool operator==(const IconHandle&, const IconHandle&) = default;
};

// Sent by a spin control before it moves: its position and the change it proposes.
struct UpDownNotification {
    int spinId = 0;
    std::int32_t iPos = 0;
    std::int32_t iDelta = 0;
};

// A kind of file the file choosers offer: "Pictures" and {"*.bmp", "*.png"}.
struct FileFilter {
    std::string name;
    std::vector<std::string> patterns;
};

// An entry the dialog adds to its frames' context menu; choosing it sends OnCommand(id).
struct MenuCommand {
    int id = 0;
    std::string caption;
};

// The window that carries a dialog: its controls by id, its frames, its paint services.
class DialogWindow {
public:
    virtual ~DialogWindow() = default;

    // Fields and check boxes. Texts are UTF-8.
    virtual std::string GetItemText(int id) = 0;
    virtual void SetItemText(int id, std::string_view text) = 0;
    virtual int GetCheck(int id) = 0;
    virtual void SetCheck(int id, int state) = 0;
    // Puts the focus into the control and, for a field, selects its whole text.
    virtual void FocusAndSelectAll(int id) = 0;

    // Spin controls: attach to a field (the spin moves to the field's right edge and the field
    // narrows by the spin's width) and set the bounds of its position.
    virtual void SetBuddy(int spinId, int fieldId) = 0;
    virtual void SetRange(int spinId, std::int32_t lower, std::int32_t upper) = 0;

    // A frame control's drawing surface.
    virtual surface::DrawingSurface& GetFrame(int id) = 0;

    virtual void SetIcon(IconHandle icon, bool big) = 0;
    virtual bool IsIconic() = 0;
    // The system's icon width and height in pixels.
    virtual surface::Size GetIconSize() = 0;
    virtual surface::Rect GetClientRect() = 0;
    // Painting, valid only inside Dialog::OnPaint: the standard background and controls, the
    // background behind a minimised window's icon, and an icon with its top-left corner at (x, y).
    virtual void DefaultPaint() = 0;
    virtual void EraseIconBackground() = 0;
    virtual void DrawIcon(IconHandle icon, std::int32_t x, std::int32_t y) = 0;

    // Runs work on a thread of its own while the caller waits, until work ends or calls the
    // function it is given. When work ended first, done runs before RunAside returns; otherwise
    // the caller goes on (the window shows that it is busy) and done runs from the window's
    // event loop once work has ended, unless the window is gone by then. done always runs on the
    // caller's thread. Work must not touch the window or the dialog.
    using AsideWork = std::function<void(const std::function<void()>& goOn)>;
    virtual void RunAside(AsideWork work, std::function<void()> done) = 0;

    // A message box with one OK button, titled with the program's name; returns when it has
    // been acknowledged. Paint events still reach the dialog while it is open.
    virtual void ShowMessageBox(std::string_view text) = 0;
    // Ends the modal run with result.
    virtual void EndDialog(int result) = 0;

    // The caption of the window.
    virtual void SetCaption(std::string_view text) = 0;
    // Whether files dropped onto the window reach Dialog::OnDropFiles; off at first.
    virtual void DragAcceptFiles(bool accept) = 0;
    // The platform's file choosers, modal like a message box; empty when the user cancels. The
    // save chooser starts at suggested and gives a name typed without an extension the one of
    // the chosen filter.
    virtual std::optional<std::string> ChooseFileToOpen(std::string_view title,
                                                        std::span<const FileFilter> filters) = 0;
    virtual std::optional<std::string> ChooseFileToSave(std::string_view title,
                                                        std::span<const FileFilter> filters,
                                                        std::string_view suggested) = 0;
};

// The behaviour of a dialog. A window attaches itself for its life and delivers events here.
class Dialog {
public:
    explicit Dialog(const DialogTemplate& dialogTemplate) : m_template(dialogTemplate) {}
    virtual ~Dialog() = default;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    const DialogTemplate& Template() const { return m_template; }
    void Attach(DialogWindow* window) { m_pWindow = window; }
    bool IsAttached() const { return m_pWindow != nullptr; }
    DialogWindow& Window() const { return *m_pWindow; }

    // Runs DoDataExchange: true reads the controls into the members with validation, false
    // writes the members into the controls. Returns false after a failed read.
    bool UpdateData(bool saveAndValidate = true);

    // Shows a message for the user: the window's message box, unless a dialog decides otherwise.
    virtual void ShowMessage(std::string_view text);

    // Events. The defaults: OnInitDialog writes the members into the controls and lets the
    // window focus the first tab stop; OnPaint paints the standard way; the cancel command ends
    // the dialog; a spin may always move.
    virtual bool OnInitDialog();
    virtual void OnPaint();
    virtual void OnCommand(int id);
    virtual void OnDeltapos(const UpDownNotification& notification, int* pResult);
    // Files dropped onto the window, as local paths, in the order given; none by default.
    virtual void OnDropFiles(const std::vector<std::string>& paths);
    // The entries of the frames' context menu, above the window's own; none by default.
    virtual std::vector<MenuCommand> FrameMenu() const;

protected:
    virtual void DoDataExchange(DataExchange& dx);

private:
    const DialogTemplate& m_template;
    DialogWindow* m_pWindow = nullptr;
};

// The services of the application object.
class Application {
public:
    virtual ~Application() = default;
    // Names the key under which settings would be kept; the program keeps none.
    virtual void SetRegistryKey(std::string_view key) = 0;
    virtual IconHandle LoadIcon(int resource) = 0;
    // Creates the dialog's window from its template, runs it until it ends and returns how.
    virtual int DoModal(Dialog& dialog) = 0;
};

}  // namespace ui::dialog
