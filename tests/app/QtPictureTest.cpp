// Choosing and saving pictures on real Qt widgets (offscreen platform): a file dropped onto the
// window, "Open picture…" and "Save result as…" in the frames' real context menu, the file
// chooser replaced so that nothing waits for a person.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "app/QuenbyDlg.h"
#include "image/MyDIB.h"
#include "pipeline/ProcessPicture.h"
#include "resources/QuenbyDialog.h"
#include "tests/app/DialogTestSupport.h"
#include "tests/app/QtDialogTestSupport.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/IndependentDecoders.h"
#include "ui/qt/QtDialogWindow.h"
#include "ui/qt/QtFrame.h"

using namespace resources;
using ui::qt::QtDialogWindow;

// Drives the dialog in a real window and compares the pixels its frames show with renders computed
// apart from it. Each test starts from a new picture folder, opens the dialog through OpenDialog
// and then acts by sent events, clicks or the frame's menu. The replaced file chooser answers with
// m_chosen and notes the request in m_chooser, so a test sets m_chosen before it triggers a
// command. Results that may arrive through the event loop are polled with the QTRY macros, not
// read once.
class QtPictureTest : public QObject {
    Q_OBJECT

private:
    // One request to the file chooser, kept so a test can check what was asked as well as what
    // came of it.
    struct ChooserCall {
        bool save = false;
        QString title, filter, suggested;
    };

    QWidget* Item(int id) const { return m_window->Item(id); }
    surface::Size FrameSize() const {
        return {Item(kRightFrame)->width(), Item(kRightFrame)->height()};
    }
    // The right frame's size is used for either frame, so comparing the left one relies on both
    // being equally large.
    std::vector<surface::Pixel> Shown(int frame) const {
        return dialog_testing::ShownInner(*Item(frame), FrameSize());
    }
    std::vector<surface::Pixel> Expected(const std::string& picture, int code) const {
        return dialog_testing::ExpectedInner(FrameSize(), dialog_testing::RenderOf(code), picture);
    }

    // The window keeps working on the dialog it is given, so the dialog is built first. The
    // message recorder and the chooser go in before the window opens, so that a message raised
    // during opening is caught too.
    void OpenDialog(std::string picture) {
        m_dlg = std::make_unique<CQuenbyDlg>(ui::dialog::IconHandle{kMainIcon}, std::move(picture));
        m_window = std::make_unique<QtDialogWindow>(*m_dlg);
        dialog_testing::RecordMessages(*m_window, m_messages);
        m_window->SetFileChooser([this](QWidget*, bool save, const QString& title,
                                        const QString& filter, const QString& suggested) {
            // m_chosen is read at the time of the call, not when the chooser is installed, so a
            // test can change the answer between two commands. An empty string stands for a
            // cancelled chooser.
            m_chooser = ChooserCall{save, title, filter, suggested};
            return m_chosen;
        });
        QVERIFY(dialog_testing::OpenAndShow(*m_window));
    }

    // Opens the right frame's context menu as a right click would and triggers the entry with
    // caption once the menu is up; the menu's entries are kept.
    void ChooseFromFrameMenu(const QString& caption) {
        m_menuEntries.clear();
        bool triggered = false;
        QTimer poll;
        // sendEvent below returns only when the event has been handled, and the check after it
        // expects the entry to be triggered already. The timer therefore has to fire inside the
        // menu's own event loop, where it finds the popup.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            // Stopped before the action runs, so that an event loop started by the action cannot
            // enter this handler again.
            poll.stop();
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator()) m_menuEntries << action->text();
                // The first match alone is triggered, but the loop runs on so that m_menuEntries
                // holds the entries after it as well.
                if (action->text() == caption && !triggered) {
                    triggered = true;
                    action->trigger();
                }
            }
            // Ends the menu's event loop, which lets sendEvent return.
            menu->close();
        });
        poll.start(10);
        QWidget* frame = Item(kRightFrame);
        const QPoint at(frame->width() / 2, frame->height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, frame->mapToGlobal(at));
        QApplication::sendEvent(frame, &event);
        QVERIFY2(triggered, qPrintable(caption));
    }

    std::unique_ptr<dialog_testing::PictureFolder> m_folder;
    std::unique_ptr<CQuenbyDlg> m_dlg;
    std::unique_ptr<QtDialogWindow> m_window;
    QStringList m_messages;
    QString m_chosen;
    std::optional<ChooserCall> m_chooser;
    QStringList m_menuEntries;

private slots:
    void init() {
        m_folder = std::make_unique<dialog_testing::PictureFolder>(dialog_testing::TestPicture());
        dialog_testing::WritePng("photo.png", testing_support::Awkward(29, 31, 3));
        m_messages.clear();
        m_chosen.clear();
        m_chooser.reset();
    }

    // The window goes before the dialog it refers to, and the folder last, once nothing shows its
    // pictures.
    void cleanup() {
        m_window.reset();
        m_dlg.reset();
        m_folder.reset();
    }

    void thePictureGivenAtStartIsShownAndNamed() {
        OpenDialog("photo.png");
        QCOMPARE(m_window->windowTitle(), QStringLiteral("photo.png \u2014 Quenby"));
        QTRY_VERIFY(Shown(kRightFrame) == Expected("photo.png", 101));
        // No render is asked for here: the left frame shows the picture itself, while the right
        // one starts with method 101.
        QVERIFY(Shown(kLeftFrame) ==
                dialog_testing::ExpectedInner(FrameSize(), std::nullopt, "photo.png"));
        QVERIFY(m_messages.isEmpty());
    }

    void aDroppedFileBecomesThePicture() {
        OpenDialog("./bitmap.bmp");
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Quenby"));
        QVERIFY(m_window->acceptDrops());
        const QString path =
            QString::fromStdString(std::filesystem::absolute("photo.png").string());
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        // The frame's geometry is in its parent's coordinates, which suits events sent to the
        // window and not to the frame.
        const QPoint at = Item(kLeftFrame)->geometry().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &drop);
        QVERIFY(drop.isAccepted());
        QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("photo.png \u2014 Quenby"));
        QTRY_VERIFY(Shown(kRightFrame) == Expected(path.toStdString(), 101));

        // Something that is not a local file is not taken.
        QMimeData text;
        // The text names a picture that exists, yet carries no URL, so the drag must be refused.
        text.setText(QStringLiteral("photo.png"));
        QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &refused);
        QVERIFY(!refused.isAccepted());
    }

    void openPictureInTheFramesMenu() {
        OpenDialog("./bitmap.bmp");
        m_chosen = QString::fromStdString(std::filesystem::absolute("photo.png").string());
        ChooseFromFrameMenu(QStringLiteral("Open picture\u2026"));
        // Polled because the chooser may open only after the menu has closed.
        QTRY_VERIFY(m_chooser.has_value());
        QVERIFY(!m_chooser->save);
        QVERIFY2(m_chooser->filter.startsWith(QStringLiteral("Pictures (*.bmp ")),
                 qPrintable(m_chooser->filter));
        for (const char* pattern : {"*.png", "*.jpg", "*.pbm", "*.pgm", "*.ppm"})
            QVERIFY(m_chooser->filter.contains(QLatin1String(pattern)));
        QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("photo.png \u2014 Quenby"));
        QTRY_VERIFY(Shown(kRightFrame) == Expected(m_chosen.toStdString(), 101));
        // The menu still has its zoom levels after the dialog's commands.
        QCOMPARE(m_menuEntries.value(0), QStringLiteral("Open picture\u2026"));
        QCOMPARE(m_menuEntries.value(1), QStringLiteral("Save result as\u2026"));
        QVERIFY(m_menuEntries.size() > 2);
    }

    void saveResultInTheFramesMenu() {
        OpenDialog("photo.png");
        QTest::mouseClick(Item(MethodButtonId(30)), Qt::LeftButton);
        m_chosen = QStringLiteral("saved.png");
        ChooseFromFrameMenu(QStringLiteral("Save result as\u2026"));
        QTRY_VERIFY(std::filesystem::exists("saved.png"));
        QVERIFY(m_chooser && m_chooser->save);
        QVERIFY2(m_chooser->filter.startsWith(QStringLiteral("PNG (*.png);;BMP (*.bmp)")),
                 qPrintable(m_chooser->filter));
        // Named as quenby-render names the same render.
        QCOMPARE(m_chooser->suggested, QStringLiteral("photo.fs.png"));

        const auto bytes = testing_support::ReadFile("saved.png");
        // Method 30 leaves few enough colours for one bit per pixel, and the saved file must use
        // that form.
        QCOMPARE(testing_support::PngFormOf(bytes).bitDepth, 1);
        const auto back = testing_support::ReadPng(bytes);
        QVERIFY(back);
        image::CMyDIB expected;
        QVERIFY(expected.Load("photo.png"));
        // The same render made without the dialog, from the picture file itself, to compare with
        // what was saved.
        QCOMPARE(pipeline::ProcessPicture(expected, dialog_testing::RenderOf(30)),
                 pipeline::Applied::kRan);
        // Must come before GetWork, whose buffer is compared as three bytes per pixel: 3 * 29 * 31
        // = 2697 bytes.
        expected.BitsToWork();
        QCOMPARE(back->width, 29);
        QVERIFY(back->bytes ==
                std::vector<std::uint8_t>(expected.GetWork(), expected.GetWork() + 3 * 29 * 31));
        QVERIFY(m_messages.isEmpty());

        // Cancelled: nothing written, nothing said.
        m_chosen.clear();
        ChooseFromFrameMenu(QStringLiteral("Save result as\u2026"));
        // The absence of a message cannot be polled for, so a late one gets 50 ms to appear.
        QTest::qWait(50);
        QVERIFY(m_messages.isEmpty());
    }

    // Qt's own chooser: a name typed without an extension gets the first filter's.
    void theRealSaveChooserAddsThePngExtension() {
        OpenDialog("./bitmap.bmp");
        QString chosen;
        QTimer poll;
        int ticks = 0;
        // ShowQtFileDialog blocks until the chooser closes, so this timer does the typing from
        // within its event loop.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!chooser || !chooser->isVisible()) return;
            auto* typed = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // At 10 ms a tick, 500 ticks give the chooser about five seconds. Rejecting it yields
            // no name, and the comparison at the end fails.
            if (!typed || ++ticks > 500) {  // a chooser that never settles fails, not hangs
                poll.stop();
                chooser->reject();
                return;
            }
            // The chooser fills in its suggested name after it shows, and may do so after a
            // name typed too early: accept only once the typed name has held for a tick.
            if (typed->text() != QStringLiteral("plain")) {
                // Typed on one tick and accepted on a later one: if the chooser puts its
                // suggestion back in between, the name is typed again.
                typed->setText(QStringLiteral("plain"));
                return;
            }
            poll.stop();
            // Invoked by name through the meta-object, which does not apply C++ access rules.
            QMetaObject::invokeMethod(chooser, "accept");  // a protected slot
        });
        poll.start(10);
        const QString folder = QDir::currentPath();
        chosen = QtDialogWindow::ShowQtFileDialog(
            m_window.get(), true, QStringLiteral("Save result as"),
            QStringLiteral("PNG (*.png);;BMP (*.bmp)"), folder + QStringLiteral("/x.png"));
        // The typed name replaces the suggested x.png, and "plain" becomes "plain.png" because PNG
        // is the first filter.
        QCOMPARE(chosen, folder + QStringLiteral("/plain.png"));
    }
};

QTEST_MAIN(QtPictureTest)
#include "QtPictureTest.moc"
