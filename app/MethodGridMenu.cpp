// Opens the grid from the dialog's frames and passes it the dialog's displays.
#include "app/MethodGridMenu.h"

#include <QKeySequence>
#include <QPointer>
#include <memory>

#include "app/QuenbyDlg.h"
#include "pipeline/MethodCodes.h"
#include "resources/QuenbyDialog.h"
#include "ui/grid/QtMethodGrid.h"
#include "ui/qt/QtDialogWindow.h"
#include "ui/qt/QtFrameLink.h"

ui::grid::GridSettings DialogGridSettings(const CQuenbyDlg& dialog) {
    ui::grid::GridSettings settings{dialog.Picture(), {}};
    for (const pipeline::MethodInfo& method : pipeline::Methods())
        settings.renders.push_back(dialog.RenderOf(method.code));
    return settings;
}

namespace {

// The focus, and with it the default-button ring and Enter, go to the button of the method
// shown; a window that is not active gets it when it is activated again.
void FocusButtonOf(ui::qt::QtDialogWindow& window, int code) {
    for (const resources::MethodButton& button : resources::MethodButtons())
        if (button.code == code) {
            if (QWidget* widget = window.Item(button.id)) widget->setFocus(Qt::OtherFocusReason);
            return;
        }
}

}  // namespace

std::function<void()> AddMethodGrid(ui::qt::QtDialogWindow& window, CQuenbyDlg& dialog) {
    ui::qt::QtFrameLink* link = window.FrameLink();
    if (!link) return {};
    // The grid window while it is open.
    auto shown = std::make_shared<QPointer<ui::grid::QtMethodGrid>>();
    const auto settings = [&dialog] { return DialogGridSettings(dialog); };
    const auto open = [&window, &dialog, link, shown, settings] {
        if (*shown && (*shown)->isVisible()) {
            (*shown)->raise();
            (*shown)->activateWindow();
            return;
        }
        // A child of the dialog, so that the dialog's modality leaves it
        // usable.
        *shown = new ui::grid::QtMethodGrid(
            settings(), link->Viewport().zoom, link->CentrePixel(),
            [&window, &dialog](int code) {
                dialog.ShowMethod(code);
                FocusButtonOf(window, code);
            },
            &window);
        (*shown)->show();
    };
    link->AddMenuAction(QStringLiteral("All methods…"), QKeySequence(Qt::CTRL | Qt::Key_M), open);
    dialog.AddDisplayObserver([shown, settings] {
        if (*shown) (*shown)->FollowDisplay(settings());
    });
    return open;
}
