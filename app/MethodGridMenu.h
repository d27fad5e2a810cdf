// The dialog's "All methods…" command: the grid window wired to the dialog that opens it.
#pragma once

class CQuenbyDlg;

namespace platform::qt {
class QtDialogWindow;
}

// Adds "All methods…" (Ctrl+M) to the dialog's frames: opens the grid on the dialog's picture
// and settings, or raises it; the dialog's displays reach it.
void AddMethodGrid(platform::qt::QtDialogWindow& window, CQuenbyDlg& dialog);
