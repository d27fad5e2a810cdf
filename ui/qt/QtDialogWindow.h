// A dialog window on Qt widgets, built from a template, that delivers its events to a
// ui::dialog::Dialog. Dialog units are mapped from the desktop's default font.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "ui/dialog/Dialog.h"
#include "ui/dialog/UpDown.h"

class QMenu;
class QMenuBar;

namespace ui::qt {

class QtFrame;
class QtFrameLink;
class QtSpinArrows;

// The pictures of an icon resource, from the Qt resources under ":/icons/<resource>/".
QIcon IconFor(dialog::IconHandle icon);

class QtDialogWindow final : public QDialog, public dialog::DialogWindow {
public:
    // Shows a message box; tests replace it so that nothing waits for a person.
    using MessageBoxFunction =
        std::function<void(QWidget* parent, const QString& title, const QString& text)>;
    // Asks for a file to open or to save (save: suggested is where it starts); empty when
    // cancelled. filter is in QFileDialog's form: "Pictures (*.bmp *.png);;All files (*)".
    using FileChooserFunction =
        std::function<QString(QWidget* parent, bool save, const QString& title,
                              const QString& filter, const QString& suggested)>;

    explicit QtDialogWindow(dialog::Dialog& dialog);
    ~QtDialogWindow() override;

    // Runs OnInitDialog and puts the focus on the first tab stop; does not show the window.
    void Open();
    // Open, then run modally until EndDialog.
    int RunModal();

    // The widget of a control id, or null.
    QWidget* Item(int id) const;
    QtFrame* Frame(int id) const;
    // The zoom and readout of the frames, and the status line it writes; null without frames.
    QtFrameLink* FrameLink() const { return m_link; }
    QLabel* Readout() const { return m_readout; }
    void SetMessageBox(MessageBoxFunction function) { m_messageBox = std::move(function); }
    static void ShowQtMessageBox(QWidget* parent, const QString& title, const QString& text);
    void SetFileChooser(FileChooserFunction function) { m_fileChooser = std::move(function); }
    static QString ShowQtFileDialog(QWidget* parent, bool save, const QString& title,
                                    const QString& filter, const QString& suggested);
    // Puts bar across the top of the window and everything the template placed below it, at the
    // same places relative to the area under the bar; the window grows by the bar's height.
    void SetMenuBar(QMenuBar* bar);
    QMenuBar* MenuBar() const { return m_menuBar; }
    // Puts widget on the right of everything the template placed, its top at top and its
    // height its own; the window grows by its width and a margin, and nothing else moves.
    void AddBeside(QWidget* widget, int top);
    // The dialog's entries of the frames' context menu; each sends its command once the menu
    // has closed.
    void AddFrameCommands(QMenu& menu);

    // DialogWindow
    std::string GetItemText(int id) override;
    void SetItemText(int id, std::string_view text) override;
    int GetCheck(int id) override;
    void SetCheck(int id, int state) override;
    void FocusAndSelectAll(int id) override;
    void SetBuddy(int spinId, int fieldId) override;
    void SetRange(int spinId, std::int32_t lower, std::int32_t upper) override;
    surface::DrawingSurface& GetFrame(int id) override;
    void SetIcon(dialog::IconHandle icon, bool big) override;
    bool IsIconic() override { return isMinimized(); }
    surface::Size GetIconSize() override;
    surface::Rect GetClientRect() override { return {0, 0, width(), height()}; }
    void DefaultPaint() override {}
    void EraseIconBackground() override;
    void DrawIcon(dialog::IconHandle icon, std::int32_t x, std::int32_t y) override;
    void RunAside(AsideWork work, std::function<void()> done) override;
    void ShowMessageBox(std::string_view text) override;
    void EndDialog(int result) override { done(result); }
    void SetCaption(std::string_view text) override;
    void DragAcceptFiles(bool accept) override { setAcceptDrops(accept); }
    std::optional<std::string> ChooseFileToOpen(
        std::string_view title, std::span<const dialog::FileFilter> filters) override;
    std::optional<std::string> ChooseFileToSave(std::string_view title,
                                                std::span<const dialog::FileFilter> filters,
                                                std::string_view suggested) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Build(const dialog::DialogTemplate& dialogTemplate);
    void LinkFrames();

    dialog::Dialog& m_dialog;
    std::map<int, QWidget*> m_items;
    std::map<int, dialog::UpDown> m_spins;
    std::map<int, QtSpinArrows*> m_arrows;
    QWidget* m_firstTabStop = nullptr;
    QPainter* m_painter = nullptr;  // set while the dialog paints
    MessageBoxFunction m_messageBox = ShowQtMessageBox;
    FileChooserFunction m_fileChooser = ShowQtFileDialog;
    std::vector<QtFrame*> m_frames;  // from left to right
    QtFrameLink* m_link = nullptr;
    QLabel* m_readout = nullptr;
    QSize m_laidOut;  // the size the controls were last placed for
    // The threads of work run aside, by number; joined when their done runs, and on closing.
    std::map<int, std::thread> m_asides;
    int m_nextAside = 0;
    QMenuBar* m_menuBar = nullptr;
};

}  // namespace ui::qt
