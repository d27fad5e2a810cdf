// The dialog's menu bar: File (Open picture… Ctrl+O, Save result as… Ctrl+S, Quit Ctrl+Q), View
// (the frames' levels, All methods… Ctrl+M) and Help (About, F1). The levels and "All methods…"
// keep the keys the frames already have; the menu names them.
#pragma once

#include <QString>
#include <functional>

class CQuenbyDlg;
class QMenuBar;
class QWidget;

namespace ui::qt {
class QtDialogWindow;
}

// Shows the About text; tests replace it so that nothing waits for a person.
using AboutFunction =
    std::function<void(QWidget* parent, const QString& title, const QString& text)>;
void ShowQtAbout(QWidget* parent, const QString& title, const QString& text);

// Puts the menu bar on the window. openGrid opens "All methods…"; without it the entry is left
// out.
QMenuBar* AddMainMenuBar(ui::qt::QtDialogWindow& window, CQuenbyDlg& dialog,
                         std::function<void()> openGrid, AboutFunction about = ShowQtAbout);
