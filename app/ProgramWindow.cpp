/*
 * Adds the program's views in a fixed order: AddMethodGrid runs first because the function it
 * returns, empty without frames, is what the menu bar needs for its "All methods…" entry.
 */
#include "app/ProgramWindow.h"

#include "app/MainMenuBar.h"
#include "app/MethodGridMenu.h"
#include "app/MoreMethodsGroup.h"
#include "app/QuenbyDlg.h"
#include "app/ShownMethodLine.h"
#include "app/ZoomSetting.h"
#include "ui/qt/QtDialogWindow.h"
#include "ui/qt/QtFrameLink.h"

void AddProgramViews(ui::qt::QtDialogWindow& window, CQuenbyDlg& dialog) {
    std::function<void()> openGrid = AddMethodGrid(window, dialog);
    AddShownMethodLine(window, dialog);
    AddMoreMethodsGroup(window, dialog);
    AddMainMenuBar(window, dialog, std::move(openGrid));
    if (ui::qt::QtFrameLink* link = window.FrameLink()) RememberZoom(*link);
}
