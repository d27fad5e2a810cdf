// Opens the grid from the dialog's frames and passes it the dialog's displays.
#include "app/MethodGridMenu.h"

#include <QKeySequence>
#include <QPointer>
#include <memory>

#include "app/QuenbyDlg.h"
#include "pipeline/MethodCodes.h"
#include "ui/grid/QtMethodGrid.h"
#include "ui/qt/QtDialogWindow.h"
#include "ui/qt/QtFrameLink.h"

grid::GridSettings DialogGridSettings(const CQuenbyDlg& dialog) {
    grid::GridSettings settings{dialog.Picture(), {}};
    for (const pipeline::MethodInfo& method : pipeline::Methods())
        settings.renders.push_back(dialog.RenderOf(method.code));
    return settings;
}

void AddMethodGrid(platform::qt::QtDialogWindow& window, CQuenbyDlg& dialog) {
    platform::qt::QtFrameLink* link = window.FrameLink();
    if (!link) return;
    // The grid window while it is open.
    auto shown = std::make_shared<QPointer<grid::QtMethodGrid>>();
    const auto settings = [&dialog] { return DialogGridSettings(dialog); };
    link->AddMenuAction(QStringLiteral("All methods…"), QKeySequence(Qt::CTRL | Qt::Key_M),
                        [&window, &dialog, link, shown, settings] {
                            if (*shown && (*shown)->isVisible()) {
                                (*shown)->raise();
                                (*shown)->activateWindow();
                                return;
                            }
                            // A child of the dialog, so that the dialog's modality leaves it
                            // usable.
                            *shown = new grid::QtMethodGrid(
                                settings(), link->Viewport().zoom, link->CentrePixel(),
                                [&dialog](int code) { dialog.ShowMethod(code); }, &window);
                            (*shown)->show();
                        });
    dialog.SetDisplayObserver([shown, settings] {
        if (*shown) (*shown)->FollowDisplay(settings());
    });
}
