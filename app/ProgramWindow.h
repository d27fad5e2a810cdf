// Everything quenby adds around the dialog's window before it opens: "All methods…", the line
// that names the method shown, the "More methods" group, the menu bar and the remembered level.
#pragma once

class CQuenbyDlg;

namespace ui::qt {
class QtDialogWindow;
}

void AddProgramViews(ui::qt::QtDialogWindow& window, CQuenbyDlg& dialog);
