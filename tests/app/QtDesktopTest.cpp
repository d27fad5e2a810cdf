// What quenby adds around the dialog on real widgets (offscreen): the menu bar, the line that
// names the method shown, the level remembered between runs, the start without a picture, and
// the name "Save result as…" proposes. The settings live in a folder of the test's own.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/MainMenuBar.h"
#include "app/ProgramWindow.h"
#include "app/QuenbyDlg.h"
#include "app/ShownMethodLine.h"
#include "image/MyDIB.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/PaletteChoice.h"
#include "pipeline/ProcessPicture.h"
#include "pipeline/ToGray.h"
#include "quality/Figures.h"
#include "quality/Reference.h"
#include "resources/QuenbyDialog.h"
#include "tests/app/DialogTestSupport.h"
#include "tests/app/QtDialogTestSupport.h"
#include "ui/qt/QtDialogWindow.h"
#include "ui/qt/QtFrame.h"
#include "ui/qt/QtFrameLink.h"

using namespace resources;
using ui::qt::QtDialogWindow;
using view::Zoom;

namespace {

// The figures of code on ./bitmap.bmp as the grid and the CLI measure them.
quality::Figures FiguresOf(int code, bool gray) {
    // The file is loaded twice because ProcessPicture changes its picture in place, and the
    // comparison needs an untouched one beside it.
    image::CMyDIB given, result;
    if (!given.Load("./bitmap.bmp") || !result.Load("./bitmap.bmp")) return {};
    if (pipeline::ProcessPicture(result, {pipeline::FindMethod(code), 0, gray}) !=
        pipeline::Applied::kRan)
        return {};
    given.BitsToWork();
    // With gray on, the reference is made gray too, so the figures measure the method and not the
    // loss of colour.
    if (gray) pipeline::ToGray(given.GetWork(), given.GetWidth(), given.GetHeight());
    result.BitsToWork();
    return quality::MeasureAgainstReference(given.GetWork(), result.GetWork(), given.GetWidth(),
                                            given.GetHeight(), nullptr);
}

}  // namespace

// Each test runs between init, which makes the folder and clears the settings, and cleanup, which
// takes the window down. The tests call Open themselves, because some need another path, a bare
// dialog or two starts in a row.
class QtDesktopTest : public QObject {
    Q_OBJECT

private:
    QWidget* Item(int id) const { return m_window->Item(id); }
    QPushButton* Button(int id) const { return qobject_cast<QPushButton*>(Item(id)); }
    QLabel* Line() const { return m_window->findChild<QLabel*>(QStringLiteral("shownMethod")); }

    // The window as quenby dresses it, About recorded instead of shown.
    void Open(std::string picture = pipeline::kPicturePath, bool program = true) {
        // The window keeps working with this dialog, so a test that opens twice must first reset
        // m_window and then m_dlg; assigning a new dialog under a living window would leave it
        // with a destroyed one. A QVERIFY that fails in here returns from Open only, not from the
        // test that called it.
        m_dlg = std::make_unique<CQuenbyDlg>(ui::dialog::IconHandle{kMainIcon}, std::move(picture));
        m_window = std::make_unique<QtDialogWindow>(*m_dlg);
        dialog_testing::RecordMessages(*m_window, m_messages);
        // Stands in for the file chooser: it records the proposed name and returns an empty
        // string, as if the user had cancelled, so no test writes a result file.
        m_window->SetFileChooser(
            [this](QWidget*, bool, const QString&, const QString&, const QString& suggested) {
                m_suggested = suggested;
                return QString();
            });
        if (program) AddProgramViews(*m_window, *m_dlg);
        QVERIFY(dialog_testing::OpenAndShow(*m_window));
        // Shortcuts are delivered only to an active window, so the key clicks in the tests depend
        // on this wait.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Every entry of a menu of the bar: its text, and its shortcut when it has one of its own.
    QStringList Entries(const QString& title) const {
        // An entry without a shortcut of its own ends in a bare '|'. A key that is merely named
        // stands in the text after a tab, as in "Fit, keep shape\tCtrl+9|".
        QStringList entries;
        for (QAction* menu : m_window->MenuBar()->actions()) {
            if (menu->text() != title) continue;
            for (QAction* action : menu->menu()->actions())
                if (!action->isSeparator())
                    entries << action->text() + QLatin1Char('|') +
                                   action->shortcut().toString(QKeySequence::PortableText);
        }
        return entries;
    }

    // Lives as long as the test object, so settings stored by one window are still there for the
    // next; the directory is deleted at the end.
    QTemporaryDir m_settings;
    std::unique_ptr<dialog_testing::PictureFolder> m_folder;
    std::unique_ptr<CQuenbyDlg> m_dlg;
    // Declared after the dialog it refers to, so that it is also destroyed before it.
    std::unique_ptr<QtDialogWindow> m_window;
    QStringList m_messages;
    QString m_suggested;

private slots:
    void initTestCase() {
        // Never the user's settings, nor those another run left.
        QVERIFY(m_settings.isValid());
        // setPath affects only QSettings objects made later, so it has to run before init or a
        // dialog creates one. Both formats are redirected, whichever the program uses.
        for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, m_settings.path());
    }

    void init() {
        // Without this, a level chosen in one test would be where the next one starts.
        QSettings(QStringLiteral("quenby"), QStringLiteral("quenby")).clear();
        // Must come before Open, since the default picture path is relative to the current
        // directory.
        m_folder = std::make_unique<dialog_testing::PictureFolder>(dialog_testing::TestPicture());
        m_messages.clear();
        m_suggested.clear();
    }

    void cleanup() {
        // Window first, then the dialog it uses, and last the folder, whose destructor restores
        // the old current directory.
        m_window.reset();
        m_dlg.reset();
        m_folder.reset();
    }

    void theMenuBarHoldsTheCommandsAndLeavesTheTemplateBelowIt() {
        // Opens the dialog without the program's additions first and records where each control
        // sits, as the baseline for the dressed window.
        Open(pipeline::kPicturePath, false);
        std::map<int, QRect> bare;
        for (const ui::dialog::ControlTemplate& control : QuenbyDialogTemplate().controls)
            if (control.id != -1) bare[control.id] = Item(control.id)->geometry();
        const QSize bareSize = m_window->size();
        m_window.reset();
        m_dlg.reset();

        Open();
        QVERIFY(m_window->MenuBar());
        const int bar = m_window->MenuBar()->height();
        QVERIFY(bar > 0);
        QCOMPARE(m_window->MenuBar()->geometry(), QRect(0, 0, m_window->width(), bar));
        // Every control has moved down by the height of the bar and has neither moved sideways nor
        // changed size.
        for (const auto& [id, at] : bare) QCOMPARE(Item(id)->geometry(), at.translated(0, bar));
        // The window grows by the bar, and on the right by the "More methods" group alone.
        const QWidget* group = m_window->findChild<QWidget*>(QStringLiteral("moreMethods"));
        QVERIFY(group);
        for (const auto& [id, at] : bare) QVERIFY(group->x() > at.translated(0, bar).right());
        // The free space right of the Cancel button. QRect::right() is the last pixel inside,
        // hence the - 1: in a window 400 wide with the button ending at 389, the margin is 10. The
        // group adds its own width and one such margin.
        const int margin = bareSize.width() - 1 - Item(ui::dialog::kIdCancel)->geometry().right();
        QCOMPARE(m_window->size(), bareSize + QSize(group->width() + margin, bar));

        QCOMPARE(Entries(QStringLiteral("&File")),
                 QStringList({QStringLiteral("&Open picture\u2026|Ctrl+O"),
                              QStringLiteral("&Save result as\u2026|Ctrl+S"),
                              QStringLiteral("&Quit|Ctrl+Q")}));
        const QStringList view = Entries(QStringLiteral("&View"));
        // One entry for each zoom level, plus "All methods…" at the end.
        QCOMPARE(view.size(), int(std::size(view::kZooms)) + 1);
        // The frames' own keys are named, not taken a second time.
        QVERIFY(view.contains(QStringLiteral("Fit, keep shape\tCtrl+9|")));
        QCOMPARE(view.last(), QStringLiteral("All methods\u2026\tCtrl+M|"));
        QCOMPARE(Entries(QStringLiteral("&Help")),
                 QStringList({QStringLiteral("&About Quenby|F1")}));

        // The keys answer: Ctrl+9 once (not an ambiguous pair), Ctrl+S opens the chooser.
        QTest::keyClick(m_window.get(), Qt::Key_9, Qt::ControlModifier);
        QCOMPARE(m_window->FrameLink()->Viewport().zoom, Zoom::kFitShape);
        QTest::keyClick(m_window.get(), Qt::Key_9, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(m_window->FrameLink()->Viewport().zoom, Zoom::kFitShapeSmooth);
        QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
        // The chooser may be called after the key event has returned, so the check waits. The name
        // belongs to method 101, which is shown at the start.
        QTRY_COMPARE(m_suggested, QStringLiteral("./bitmap.bayer-rgb-3bit.png"));
        // Quit comes last because it hides the window that the other keys need.
        QTest::keyClick(m_window.get(), Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!m_window->isVisible());
        QVERIFY(m_messages.isEmpty());
    }

    void aboutNamesTheVersionAndTheLicence() {
        m_dlg = std::make_unique<CQuenbyDlg>(ui::dialog::IconHandle{kMainIcon});
        m_window = std::make_unique<QtDialogWindow>(*m_dlg);
        QString about;
        // Adds the menu bar alone, with a callback that takes the About text; a real message box
        // would stop the test until someone closed it.
        AddMainMenuBar(*m_window, *m_dlg, {},
                       [&about](QWidget*, const QString&, const QString& text) { about = text; });
        QVERIFY(dialog_testing::OpenAndShow(*m_window));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::keyClick(m_window.get(), Qt::Key_F1);
        QVERIFY2(about.contains(QStringLiteral(QUENBY_VERSION)), qPrintable(about));
        QVERIFY(about.contains(QStringLiteral("MIT")));
    }

    void theLineTheButtonAndTheTitleNameTheMethodShown() {
        Open();
        // The line may be filled only after the window is shown, so this waits for it before any
        // geometry is read.
        QTRY_VERIFY(Line() && !Line()->text().isEmpty());
        QVERIFY(Line()->geometry().top() > m_window->Readout()->geometry().bottom());
        QCOMPARE(Line()->geometry().left(), Item(kRightFrame)->geometry().left());
        QVERIFY(Line()->geometry().bottom() < m_window->height());
        // The cases build on each other: the third ticks the gray box while method 2 from the
        // second is still shown, so the code stays 2 and only gray changes.
        const struct Case {
            int button;  // 0: the start
            int code;
            bool gray;
        } cases[] = {{0, 101, false}, {MethodButtonId(2), 2, false}, {kGrayscaleBox, 2, true}};
        for (const Case& c : cases) {
            if (c.button) QTest::mouseClick(Item(c.button), Qt::LeftButton);
            QCOMPARE(m_dlg->m_nMethod, c.code);
            const pipeline::MethodInfo& method = *pipeline::FindMethod(c.code);
            const quality::Figures figures = FiguresOf(c.code, c.gray);
            const QString caption = QString::fromUtf8(method.caption.data(), method.caption.size());
            // The expected text is built from figures measured here independently. The time cannot
            // be reproduced, so it is taken from the dialog's own last display.
            QCOMPARE(Line()->text(),
                     ShownMethodText({&method, 0, c.gray}, &figures, m_dlg->LastDisplaySeconds()));
            QVERIFY2(Line()->text().startsWith(caption), qPrintable(Line()->text()));
            QVERIFY(Line()->text().contains(
                QStringLiteral("eye PSNR %1 dB").arg(figures.eyePsnr, 0, 'f', 2)));
            QCOMPARE(m_window->windowTitle(), caption + QStringLiteral(" \u2014 Quenby"));
            // Checks every method button, so a button left bold from the previous case fails as
            // well.
            for (const MethodButton& button : MethodButtons())
                QCOMPARE(Button(button.id)->font().bold(), button.code == c.code);
        }
        // A level-count method says its count and its levels.
        QTest::keyClick(Item(kBayerField), Qt::Key_Up);
        QCOMPARE(m_dlg->m_nMethod, 100);
        QVERIFY2(Line()->text().startsWith(QStringLiteral("Bayer RGB N = 2, gray \u00b7 3 levels")),
                 qPrintable(Line()->text()));
        // Choosing the picture that is already open must work again without a message.
        m_dlg->ChoosePicture("./bitmap.bmp");
        QVERIFY(m_messages.isEmpty());
    }

    void saveProposesTheNameQuenbyRenderGives() {
        Open();
        const struct Case {
            int button;
            QString name;
        } cases[] = {{MethodButtonId(101), QStringLiteral("./bitmap.bayer-rgb-3bit.png")},
                     {MethodButtonId(32), QStringLiteral("./bitmap.sierra-lite.png")}};
        // m_suggested is not cleared between the cases; their names differ, so one left over from
        // the case before would fail.
        for (const Case& c : cases) {
            QTest::mouseClick(Item(c.button), Qt::LeftButton);
            m_dlg->OnCommand(kSaveResultCommand);
            QCOMPARE(m_suggested, c.name);
        }
        // Two steps up bring the count to 3, and the method with a count carries it in the file
        // name as n-3.
        QTest::keyClick(Item(kSierraField), Qt::Key_Up);
        QTest::keyClick(Item(kSierraField), Qt::Key_Up);
        m_dlg->OnCommand(kSaveResultCommand);
        QCOMPARE(m_suggested, QStringLiteral("./bitmap.sierra-rgb-n-3.png"));
        // A palette method's name carries its palette, and its device colours when it writes them.
        m_dlg->m_more.palette = pipeline::PaletteOfName("acep7-measured").palette;
        // Set for all palette methods, though only those that take the device option may show it
        // in the name. One called x gives ./bitmap.x-acep7-measured-device.png if it does, and
        // ./bitmap.x-acep7-measured.png if not.
        m_dlg->m_more.device = true;
        for (const pipeline::MethodInfo& method : pipeline::Methods()) {
            if (!method.NeedsPalette()) continue;
            m_dlg->ShowMethod(method.code);
            m_dlg->OnCommand(kSaveResultCommand);
            QCOMPARE(m_suggested,
                     QStringLiteral("./bitmap.%1-acep7-measured%2.png")
                         .arg(QString::fromUtf8(method.name.data(), qsizetype(method.name.size())))
                         .arg(method.Takes(pipeline::MethodOption::kDevice) ? "-device" : ""));
        }
    }

    void theLevelChosenLastIsWhereTheNextStartBegins() {
        // Nothing stored: the plain fit, as the dialog always started.
        Open();
        QCOMPARE(m_window->FrameLink()->Viewport().zoom, Zoom::kFit);
        QTest::keyClick(m_window.get(), Qt::Key_9, Qt::ControlModifier);
        QCOMPARE(m_window->FrameLink()->Viewport().zoom, Zoom::kFitShape);
        // Destroying both ends the first run. The settings are cleared only in init, so the second
        // Open finds the level this one stored.
        m_window.reset();
        m_dlg.reset();

        Open();
        QCOMPARE(m_window->FrameLink()->Viewport().zoom, Zoom::kFitShape);
        // Drawn letterboxed: the 37 x 23 picture keeps its shape in the frame.
        const ui::qt::QtFrame& right = *m_window->Frame(kRightFrame);
        const surface::Rect area = right.PictureArea();
        // The fitted rectangle is relative to the picture area, so area.x and area.y are added
        // wherever it is used below. Its smaller height leaves bands above and below the picture.
        const surface::Rect fit =
            view::FitArea(Zoom::kFitShape, {37, 23}, {area.width, area.height});
        QVERIFY(fit.height < area.height);
        const QColor background = right.palette().color(QPalette::Window);
        // Half of fit.y is the middle of the upper band, which must be plain background; the
        // centre of the area must not be.
        QCOMPARE(right.Image().pixelColor(area.x + area.width / 2, area.y + fit.y / 2), background);
        QVERIFY(right.Image().pixelColor(area.x + area.width / 2, area.y + area.height / 2) !=
                background);
        // The centre of the fitted picture shows source pixel (18, 11), the middle of 37 x 23 in
        // whole numbers: 37 / 2 = 18 and 23 / 2 = 11.
        QCOMPARE(
            right.Image().pixel(area.x + fit.x + fit.width / 2, area.y + fit.y + fit.height / 2),
            *right.PixelOf(18, 11));
    }

    void fromTheDesktopWithoutAFileTheWindowAsksForOne() {
        m_folder->Remove();  // a home folder without bitmap.bmp
        Open("");
        // Gives the event loop time to deliver a late message; that nothing happens cannot be
        // awaited with a QTRY macro.
        QTest::qWait(50);
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join('|')));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Quenby"));
        const ui::qt::QtFrame& left = *m_window->Frame(kLeftFrame);
        const ui::qt::QtFrame& right = *m_window->Frame(kRightFrame);
        QVERIFY(!left.Picture() && !right.Picture());
        // The note is written across the middle of the left frame; the right one is empty.
        const QColor background = left.palette().color(QPalette::Window);
        // Counts pixels unlike the background in a band of 16 rows around the middle, leaving out
        // 4 columns on each side for the frame's edge. For a height of 100 the rows are 42 to 57.
        const auto marked = [&background](const QImage& image) {
            int count = 0;
            for (int x = 4; x < image.width() - 4; ++x)
                for (int y = image.height() / 2 - 8; y < image.height() / 2 + 8; ++y)
                    count += image.pixelColor(x, y) != background;
            return count;
        };
        QVERIFY(marked(left.Image()) > 0);
        QCOMPARE(marked(right.Image()), 0);
        // A button, a repaint, a save: still nothing read, nothing failed.
        QTest::mouseClick(Item(MethodButtonId(8)), Qt::LeftButton);
        m_window->repaint();
        QVERIFY(m_messages.isEmpty());
        QVERIFY(marked(left.Image()) > 0);
        m_dlg->OnCommand(kSaveResultCommand);
        // The chooser was never asked, because without a result the command stops at the message
        // checked next.
        QVERIFY(m_suggested.isEmpty());
        QCOMPARE(m_messages,
                 QStringList{QStringLiteral("There is no result to save: open a picture first.")});

        // A picture dropped or opened replaces the note.
        m_folder->Replace(dialog_testing::TestPicture());
        // Drops the message about saving, so that the check below sees only what opening the
        // picture reports.
        m_messages.clear();
        m_dlg->ChoosePicture("./bitmap.bmp");
        QVERIFY(m_messages.isEmpty());
        QVERIFY(right.Picture());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(QtDesktopTest)
#include "QtDesktopTest.moc"
