// The dialog's "All methods…" command: the grid window wired to the dialog that opens it.
#pragma once

#include "ui/grid/QtMethodGrid.h"

class CQuenbyDlg;

namespace platform::qt {
class QtDialogWindow;
}

// The dialog's picture, and a render of every method of the table as the dialog would show it.
grid::GridSettings DialogGridSettings(const CQuenbyDlg& dialog);

// Adds "All methods…" (Ctrl+M) to the dialog's frames: opens the grid on the dialog's picture
// and settings, or raises it; the dialog's displays reach it.
void AddMethodGrid(platform::qt::QtDialogWindow& window, CQuenbyDlg& dialog);
