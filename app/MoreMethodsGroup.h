// The "More methods" group beside the dialog's own controls: every method of the table in one
// chooser, by family, with the level count of the methods that have no field of their own, a
// control for each option (kMethodOptionNames), enabled while the method shown takes it, and the
// palette chooser of the palette methods: the built-in palettes with a strip of their colours,
// then "From file…". A choice or a change shows the method as a button would; the chooser
// follows whatever the dialog shows.
#pragma once

#include <string>

#include "pipeline/MethodCodes.h"

class CQuenbyDlg;
class QGroupBox;

namespace ui::qt {
class QtDialogWindow;
}

// "Error diffusion · per channel · N levels": what a method is, from its row's kind, output and
// count; methods alike in all three are one family.
std::string FamilyOf(const pipeline::MethodInfo& method);

// Adds the group on the right of the window's controls, the window widened to hold it. Returns
// the group.
QGroupBox* AddMoreMethodsGroup(ui::qt::QtDialogWindow& window, CQuenbyDlg& dialog);
