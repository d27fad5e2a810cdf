/*
 * Builds the File, View and Help menus and puts them on the dialog's window. File entries become
 * command ids that a zero-delay timer passes to CQuenbyDlg::OnCommand; zoom levels go straight to
 * the frame link, and the grid and About go to functions the caller supplies. The File entries and
 * About register shortcuts of their own, while the View entries only display the keys they name.
 */
#include "app/MainMenuBar.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include "about/VersionText.h"
#include "app/QuenbyDlg.h"
#include "resources/QuenbyDialog.h"
#include "ui/qt/QtDialogWindow.h"
#include "ui/qt/QtFrameLink.h"
#include "ui/qt/QtText.h"
#include "view/Zoom.h"

namespace {

using ui::qt::QtDialogWindow;
using ui::qt::ToQString;

// A key the window already answers is only named: a second shortcut on the same key would make
// Qt answer neither.
QString Named(const QString& text, const QKeySequence& keys) {
    // A Qt menu draws the text after a tab in its shortcut column without registering a key.
    return keys.isEmpty() ? text
                          : text + QLatin1Char('\t') + keys.toString(QKeySequence::NativeText);
}

}  // namespace

void ShowQtAbout(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::about(parent, title, text);
}

QMenuBar* AddMainMenuBar(QtDialogWindow& window, CQuenbyDlg& dialog, std::function<void()> openGrid,
                         AboutFunction about) {
    auto* bar = new QMenuBar;
    // After the menu has closed, as the frames' menu sends its commands.
    const auto command = [&window, &dialog](int id) {
        // The window is the timer's context object, so a command still pending when the window is
        // destroyed is dropped. The dialog is held by reference and must stay alive for as long as
        // the window can fire these.
        return [&window, &dialog, id] {
            QTimer::singleShot(0, &window, [&dialog, id] { dialog.OnCommand(id); });
        };
    };

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    QAction* open = file->addAction(QStringLiteral("&Open picture\u2026"));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    QObject::connect(open, &QAction::triggered, &window, command(resources::kOpenPictureCommand));
    QAction* save = file->addAction(QStringLiteral("&Save result as\u2026"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    QObject::connect(save, &QAction::triggered, &window, command(resources::kSaveResultCommand));
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("&Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(quit, &QAction::triggered, &window, command(ui::dialog::kIdCancel));

    QMenu* viewMenu = bar->addMenu(QStringLiteral("&View"));
    if (ui::qt::QtFrameLink* link = window.FrameLink()) {
        auto* levels = new QActionGroup(viewMenu);
        for (const view::Zoom zoom : view::kZooms) {
            QAction* level = viewMenu->addAction(
                Named(ToQString(view::ZoomName(zoom)), ui::qt::QtFrameLink::ZoomKeys(zoom)));
            level->setCheckable(true);
            level->setData(static_cast<int>(zoom));
            levels->addAction(level);
            QObject::connect(level, &QAction::triggered, link,
                             [link, zoom] { link->ZoomAtCentre(zoom); });
        }
        // The level can also change outside this menu, so the check marks are set afresh at each
        // opening. setChecked does not emit triggered, so this refresh causes no zoom.
        QObject::connect(viewMenu, &QMenu::aboutToShow, link, [link, levels] {
            for (QAction* level : levels->actions())
                level->setChecked(level->data().toInt() == static_cast<int>(link->Viewport().zoom));
        });
    }
    if (openGrid) {
        viewMenu->addSeparator();
        QAction* all = viewMenu->addAction(
            Named(QStringLiteral("All methods\u2026"), QKeySequence(Qt::CTRL | Qt::Key_M)));
        QObject::connect(all, &QAction::triggered, &window, std::move(openGrid));
    }

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    QAction* aboutAction = help->addAction(QStringLiteral("&About Quenby"));
    aboutAction->setShortcut(QKeySequence(Qt::Key_F1));
    // The lambda copies about, since the parameter is gone by the time the entry is used. Before
    // :: only namespaces, types and templates are looked up, so about::VersionText still finds the
    // namespace.
    QObject::connect(aboutAction, &QAction::triggered, &window, [&window, about] {
        about(&window, QStringLiteral("About Quenby"),
              ToQString(about::VersionText("quenby")) +
                  QStringLiteral("\nQuenby compares halftoning methods on one picture."));
    });

    window.SetMenuBar(bar);
    return bar;
}
