// The dialog's "All methods…" command: the grid window wired to the dialog that opens it.
#pragma once

#include <functional>

#include "ui/grid/QtMethodGrid.h"

class CQuenbyDlg;

namespace ui::qt {
class QtDialogWindow;
}

// The dialog's picture, and a render of every method of the table as the dialog would show it:
// the palette methods with the dialog's palette.
ui::grid::GridSettings DialogGridSettings(const CQuenbyDlg& dialog);

// Adds "All methods…" (Ctrl+M) to the dialog's frames: opens the grid on the dialog's picture
// and settings, or raises it; the dialog's displays reach it. A click on a tile shows its method
// and gives that method's button the focus, as a click on the button would. Returns what opens
// the grid, for other menus; empty without frames.
std::function<void()> AddMethodGrid(ui::qt::QtDialogWindow& window, CQuenbyDlg& dialog);
