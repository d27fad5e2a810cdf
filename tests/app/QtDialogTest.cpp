// The dialog on real Qt widgets (offscreen platform): method buttons against the core's output,
// spin arrows and keys, Enter and Esc, and message boxes while repaints arrive.
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "app/QuenbyDlg.h"
#include "resources/QuenbyDialog.h"
#include "tests/app/DialogTestSupport.h"
#include "tests/app/QtDialogTestSupport.h"
#include "ui/dialog/UpDown.h"
#include "ui/qt/QtDialogWindow.h"
#include "ui/qt/QtFrame.h"

using namespace resources;
using ui::qt::QtDialogWindow;
using ui::qt::QtFrame;

// Drives a CQuenbyDlg through its QtDialogWindow with simulated mouse and key events, then
// compares the pixels the frames paint with the core's rendering for the same method code. Qt Test
// calls init before each test function and data row, so tests start from a fresh picture folder,
// dialog and window, and cleanup takes these down again. Functions ending in _data fill the table
// from which the function of the same name fetches its row. Message boxes are recorded in
// m_messages instead of blocking, except where a test installs its own handler. Tests that change
// limits or files first wait for the opening display, so that it is not affected.
class QtDialogTest : public QObject {
    Q_OBJECT

private:
    QWidget* Item(int id) const { return m_window->Item(id); }
    // Null when the item is not a line edit, so this is meant for the ids of the level fields.
    QLineEdit* Field(int id) const { return qobject_cast<QLineEdit*>(Item(id)); }
    // Measured on the right frame but used for both, which holds because startState checks that
    // the two have one size.
    surface::Size FrameSize() const {
        return {Item(kRightFrame)->width(), Item(kRightFrame)->height()};
    }

    // The inner pixels of a frame as it paints itself on screen.
    std::vector<surface::Pixel> Shown(int frame) const {
        return dialog_testing::ShownInner(*Item(frame), FrameSize());
    }
    // Takes the render settings from the dialog at the moment of the call, so call it after the
    // click or key under test, not before.
    std::vector<surface::Pixel> Expected(int code) const {
        return dialog_testing::ExpectedInner(FrameSize(), m_dlg->RenderOf(code));
    }

    // Qt delivers focus to a widget only once its window is active, so tests that depend on the
    // focus call this first. A failed QVERIFY leaves only this helper; the failure is recorded,
    // but the calling test goes on.
    void Activate() {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Declared in the order they are built: the window is constructed on the dialog, and the
    // dialog reads the folder's picture.
    std::unique_ptr<dialog_testing::PictureFolder> m_folder;
    std::unique_ptr<CQuenbyDlg> m_dlg;
    std::unique_ptr<QtDialogWindow> m_window;
    // The recording handler keeps a reference to this list, so it is emptied in place rather than
    // replaced.
    QStringList m_messages;

    enum class Picture { kPresent, kMissing };

    // A fresh dialog in a fresh folder, with or without its picture, message boxes recorded.
    void OpenDialog(Picture picture) {
        m_folder = std::make_unique<dialog_testing::PictureFolder>(dialog_testing::TestPicture());
        // The picture has to be gone before the window opens, because opening alone starts the
        // first display, without a click.
        if (picture == Picture::kMissing) m_folder->Remove();
        m_dlg = std::make_unique<CQuenbyDlg>(ui::dialog::IconHandle{kMainIcon});
        m_window = std::make_unique<QtDialogWindow>(*m_dlg);
        m_messages.clear();
        // Installed before the window opens, so that a message raised by the first display is
        // recorded too.
        dialog_testing::RecordMessages(*m_window, m_messages);
        QVERIFY(dialog_testing::OpenAndShow(*m_window));
    }

private slots:
    // If opening fails here, Qt Test skips the test function and goes on to cleanup.
    void init() { OpenDialog(Picture::kPresent); }

    // Destroys in reverse order of building, so the window never outlives the dialog it was
    // constructed on. Resetting an empty pointer does nothing, so a test may call this itself
    // before building its own dialog.
    void cleanup() {
        m_window.reset();
        m_dlg.reset();
        m_folder.reset();
    }

    void startState() {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Quenby"));
        // It starts at the template's size, the least it may be, and may grow and be maximised.
        QCOMPARE(m_window->size(), m_window->minimumSize());
        QVERIFY(m_window->maximumSize().width() > m_window->width());
        const Qt::WindowFlags flags = m_window->windowFlags();
        // Qt adds the system-menu hint to a maximise button; the close button stays off.
        QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)));
        QVERIFY(flags & Qt::WindowMaximizeButtonHint);
        for (const int field : {kBayerField, kFsField, kSierraField})
            QCOMPARE(Field(field)->text(), QStringLiteral("1"));
        QVERIFY(!qobject_cast<QCheckBox*>(Item(kGrayscaleBox))->isChecked());
        // The first focus and the first picture are separate choices: the focus is on the button
        // of code 30, while the picture shown is that of code 101.
        QCOMPARE(m_window->focusWidget(), Item(MethodButtonId(30)));
        // The first display may arrive only after some turns of the event loop, so this polls
        // instead of checking once.
        QTRY_VERIFY(Shown(kRightFrame) == Expected(101));
        // Without render settings the expectation is the unprocessed picture, which is what the
        // left frame shows.
        QVERIFY(Shown(kLeftFrame) == dialog_testing::ExpectedInner(FrameSize(), std::nullopt));
        QVERIFY(m_messages.isEmpty());
        // Each spin sits at its field's right edge.
        const QRect field = Item(kSierraField)->geometry();
        const QRect arrows = Item(kSierraSpin)->geometry();
        // QRect::right() is left + width - 1: a field at 100 that is 40 wide has right() 139, and
        // its spin must start at 140.
        QCOMPARE(arrows.left(), field.right() + 1);
        QCOMPARE(arrows.top(), field.top());
        QCOMPARE(arrows.height(), field.height());
        // The template gives both frames one size.
        QCOMPARE(Item(kLeftFrame)->size(), Item(kRightFrame)->size());
    }

    void grayscaleBoxTakesClicksAcrossItsTemplateRectangle() {
        auto* box = qobject_cast<QCheckBox*>(Item(kGrayscaleBox));
        const int captionEnd = box->fontMetrics().horizontalAdvance(box->text()) + 30;
        // Without room beyond the caption, the click near the right edge would not show that the
        // whole rectangle reacts.
        QVERIFY2(box->width() > captionEnd, "121 dialog units reach well past the caption");
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 2, box->height() / 2));
        QVERIFY(box->isChecked());
        QCOMPARE(m_dlg->m_bGrayscale, 1);
        // Checked without waiting: a picture below the wait limit is displayed before the click
        // returns.
        QVERIFY(Shown(kRightFrame) == Expected(101));
    }

    // The row name is also the expected caption, which methodButton reads back through
    // currentDataTag, so renaming a row changes what is tested.
    void methodButton_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("code");
        const struct {
            const char* caption;
            int id, code;
        } buttons[] = {
            {"Quenby FS", 1013, 30},        {"Quenby Sierra", 1021, 31},
            {"Quenby Sierra L", 1022, 32},  {"Quenby 16x16", 1006, 16},
            {"Quenby 8x8", 1002, 8},        {"Quenby 4x4", 1003, 4},
            {"Quenby 3x3", 1004, 3},        {"Quenby 2x2", 1005, 2},
            {"FS RGB 3bit", 1014, 201},     {"FS RGB 6bit", 1015, 202},
            {"FS RGB 9bit", 1016, 203},     {"FS RGB 12bit", 1017, 204},
            {"FS RGB 15bit", 1018, 205},    {"FS RGB 18bit", 1019, 206},
            {"Bayer RGB 3bit", 1007, 101},  {"Bayer RGB 6bit", 1008, 102},
            {"Bayer RGB 9bit", 1009, 103},  {"Bayer RGB 12bit", 1010, 104},
            {"Bayer RGB 15bit", 1011, 105}, {"Bayer RGB 18bit", 1012, 106},
        };
        for (const auto& b : buttons) QTest::newRow(b.caption) << b.id << b.code;
    }

    void methodButton() {
        QFETCH(int, id);
        QFETCH(int, code);
        auto* button = qobject_cast<QPushButton*>(Item(id));
        QVERIFY(button);
        QCOMPARE(button->text(), QString::fromUtf8(QTest::currentDataTag()));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(m_dlg->m_nMethod, code);
        QVERIFY(Shown(kRightFrame) == Expected(code));
    }

    void spinStep_data() {
        QTest::addColumn<int>("spin");
        QTest::addColumn<int>("field");
        // QFETCH needs the column's exact type; Qt Test turns the string literals in the rows into
        // QString.
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("useKey");  // the field's arrow key instead of the spin's arrow
        QTest::addColumn<int>("change");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("code");
        QTest::newRow("Sierra up arrow at 5")
            << kSierraSpin << kSierraField << "5" << false << +1 << "6" << 300;
        // At the lower end the text stays 1, yet code 200 is still expected: a step that leaves
        // the number alone displays the picture all the same.
        QTest::newRow("FS down arrow at 1")
            << kFsSpin << kFsField << "1" << false << -1 << "1" << 200;
        QTest::newRow("Bayer up key at 255")
            << kBayerSpin << kBayerField << "255" << true << +1 << "256" << 100;
        QTest::newRow("FS down key at 7") << kFsSpin << kFsField << "7" << true << -1 << "6" << 200;
        // From 256 the up key is expected to give 255, not to stay at 256 as the down arrow stays
        // at 1.
        QTest::newRow("Sierra up key at 256")
            << kSierraSpin << kSierraField << "256" << true << +1 << "255" << 300;
    }

    void spinStep() {
        QFETCH(int, spin);
        QFETCH(int, field);
        QFETCH(QString, before);
        QFETCH(bool, useKey);
        QFETCH(int, change);
        QFETCH(QString, after);
        QFETCH(int, code);
        // Sets the start value without a key or spin event, so the only step taken is the one
        // under test.
        Field(field)->setText(before);
        if (useKey) {
            Field(field)->setFocus();
            QTest::keyClick(Field(field), change > 0 ? Qt::Key_Up : Qt::Key_Down);
        } else {
            QWidget* arrows = Item(spin);
            // Aims at the middle of the upper or lower half: with a height of 20, up is clicked at
            // 5 and down at 15.
            const int y = change > 0 ? arrows->height() / 4 : arrows->height() * 3 / 4;
            QTest::mouseClick(arrows, Qt::LeftButton, {}, QPoint(arrows->width() / 2, y));
        }
        QCOMPARE(Field(field)->text(), after);
        QCOMPARE(m_dlg->m_nMethod, code);
        QVERIFY(Shown(kRightFrame) == Expected(code));
        QVERIFY(m_messages.isEmpty());
    }

    void heldArrowRepeatsWithGrowingSteps() {
        QList<int> values;
        QObject::connect(Field(kBayerField), &QLineEdit::textChanged, this,
                         [&](const QString& text) {
                             // Records a number only when it differs from the last one, so the
                             // differences checked below are real steps.
                             if (values.isEmpty() || values.last() != text.toInt())
                                 values << text.toInt();
                         });
        QWidget* arrows = Item(kBayerSpin);
        const QPoint up(arrows->width() / 2, arrows->height() / 4);
        QTest::mousePress(arrows, Qt::LeftButton, {}, up);
        // qWait keeps the event loop running, so the repeat timer fires, and it lasts past the 2
        // seconds after which the steps of 5 are expected.
        QTest::qWait(2600);
        QTest::mouseRelease(arrows, Qt::LeftButton, {}, up);
        // Read right after the release; a repeat still running would change the field during the
        // following wait of three intervals.
        const int released = Field(kBayerField)->text().toInt();
        QTest::qWait(3 * static_cast<int>(ui::dialog::kRepeatInterval.count()));
        QCOMPARE(Field(kBayerField)->text().toInt(), released);  // the repeat stops with the button

        // Also guards the indexing below, since a failed QVERIFY2 leaves the test. The field
        // starts at 1, so the first two steps of 1 give 2 and 3; later values such as 31 and 36
        // differ by 5.
        QVERIFY2(values.size() > 3, "steps repeat while the arrow is held");
        QCOMPARE(values[0], 2);
        QCOMPARE(values[1], 3);
        QCOMPARE(values.last() - values[values.size() - 2], 5);  // held for more than 2 seconds
        QCOMPARE(m_dlg->m_nMethod, 100);
    }

    // From a field or the check box, Enter is expected to press the button of code 16, although
    // the focus began on that of code 30; on a method button it presses that button.
    void enterActivates_data() {
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("code");
        QTest::newRow("in a level field") << kFsField << 16;
        QTest::newRow("on the check box") << kGrayscaleBox << 16;
        QTest::newRow("on Quenby 8x8") << MethodButtonId(8) << 8;
        QTest::newRow("on Quenby FS") << MethodButtonId(30) << 30;
    }

    void enterActivates() {
        QFETCH(int, focus);
        QFETCH(int, code);
        Activate();
        Item(focus)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Item(focus), Qt::Key_Return);
        QCOMPARE(m_dlg->m_nMethod, code);
        // Enter must run a method without ending the dialog.
        QVERIFY(m_window->isVisible());
    }

    void escapeAndExitEndTheDialog_data() {
        QTest::addColumn<bool>("useExit");
        QTest::newRow("Esc in a field") << false;
        QTest::newRow("Exit button") << true;
    }

    void escapeAndExitEndTheDialog() {
        QFETCH(bool, useExit);
        Activate();
        if (useExit) {
            QTest::mouseClick(Item(kExitButton), Qt::LeftButton);
        } else {
            Item(kFsField)->setFocus();
            QTest::keyClick(Item(kFsField), Qt::Key_Escape);
        }
        // Ending the dialog only hides the window; m_window still owns it, so the result can be
        // read afterwards.
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_window->result(), ui::dialog::kIdCancel);
    }

    void unopenablePictureAtStartIsReportedOnceWithTheReason_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing"
                                 << "No such file or directory";
        QTest::newRow("folder") << "folder"
                                << "Is a directory";
        // Opened for reading, a FIFO would wait for a writer that never comes.
        QTest::newRow("fifo") << "fifo"
                              << "not a regular file";
    }

    void unopenablePictureAtStartIsReportedOnceWithTheReason() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // Takes down what init opened. Assigning to m_folder alone would build the new folder
        // before destroying the old one.
        cleanup();
        m_folder = std::make_unique<dialog_testing::PictureFolder>(dialog_testing::TestPicture());
        // The name must be free: create_directory returns false for a folder that already exists,
        // and mkfifo fails on any existing entry.
        m_folder->Remove();
        if (kind == "folder") QVERIFY(std::filesystem::create_directory("bitmap.bmp"));
        if (kind == "fifo") QCOMPARE(::mkfifo("bitmap.bmp", 0600), 0);
        m_dlg = std::make_unique<CQuenbyDlg>(ui::dialog::IconHandle{kMainIcon});
        m_window = std::make_unique<QtDialogWindow>(*m_dlg);
        m_messages.clear();
        dialog_testing::RecordMessages(*m_window, m_messages);
        QVERIFY(dialog_testing::OpenAndShow(*m_window));
        // Each repaint is a chance to try the picture again and report it again; the exact
        // comparison with a one-entry list rules that out.
        for (int i = 0; i < 3; ++i) {
            m_window->repaint();
            QTest::qWait(20);
        }
        QCOMPARE(m_messages, QStringList{"Unable to open file: ./bitmap.bmp\n(" + reason + ")"});
        // One colour, taken from the right frame's first inner pixel, fills the expected area, so
        // both frames must be uniform and alike, whatever that colour is.
        const std::vector<surface::Pixel> cleared(Shown(kRightFrame).size(),
                                                  Shown(kRightFrame).front());
        QVERIFY(Shown(kLeftFrame) == cleared);
        QVERIFY(Shown(kRightFrame) == cleared);
    }

    // The test picture has 112 x 23 bytes of rows.
    void aPictureOverTheRowLimitIsRefusedWithAMessage() {
        QTRY_VERIFY(Shown(kRightFrame) == Expected(101));
        // A row of 37 pixels takes 111 bytes, padded to 112 in a BMP, and 23 rows make 2576. A
        // limit of 2575 is one byte short, while 2576 below is accepted, so the limit itself is
        // allowed.
        m_dlg->SetReadLimits(2575, CQuenbyDlg::kWaitLimit);
        QTest::mouseClick(Item(MethodButtonId(2)), Qt::LeftButton);
        QCOMPARE(m_messages,
                 QStringList{"./bitmap.bmp: BMP: header claims 37 x 23 pixels, 2576 bytes of rows, "
                             "more than a display may take on this machine (2575 bytes)"});
        QVERIFY(Shown(kRightFrame) != Expected(2));
        m_dlg->SetReadLimits(2576, CQuenbyDlg::kWaitLimit);
        QTest::mouseClick(Item(MethodButtonId(2)), Qt::LeftButton);
        QVERIFY(Shown(kRightFrame) == Expected(2));
        // Still only the refusal from the first click; the accepted display adds no message.
        QCOMPARE(m_messages.size(), 1);
    }

    // Above the wait limit the click returns at once, the frames say what is coming, and the
    // clicks made meanwhile are all answered by the one read, with the last one's code.
    void aLargePictureIsReadWhileTheWindowGoesOn() {
        QTRY_VERIFY(Shown(kRightFrame) == Expected(101));
        // A wait limit of 0 puts even this small picture over it, while the row limit stays at the
        // pipeline's own value so that nothing is refused.
        m_dlg->SetReadLimits(pipeline::DisplayRowLimit(), 0);
        QTest::mouseClick(Item(MethodButtonId(2)), Qt::LeftButton);
        QVERIFY(m_dlg->Reading());
        QCOMPARE(m_dlg->m_nMethod, 2);
        QVERIFY(Shown(kRightFrame) != Expected(2));
        // The old picture is given up when the read starts, not when the new one arrives.
        QCOMPARE(m_window->Frame(kLeftFrame)->Picture(), nullptr);
        QTest::mouseClick(Item(MethodButtonId(4)), Qt::LeftButton);
        QVERIFY(m_dlg->Reading());
        QTRY_VERIFY(!m_dlg->Reading());
        QVERIFY(Shown(kRightFrame) == Expected(4));
        QVERIFY(Shown(kLeftFrame) == dialog_testing::ExpectedInner(FrameSize(), std::nullopt));
        QVERIFY(m_messages.isEmpty());
    }

    // A read of a picture replaced while it was under way is dropped for one of the new picture.
    void aReadOfAReplacedPictureIsDropped() {
        QTRY_VERIFY(Shown(kRightFrame) == Expected(101));
        const std::string photo =
            dialog_testing::WritePng("photo.png", testing_support::Awkward(29, 31, 3));
        m_dlg->SetReadLimits(pipeline::DisplayRowLimit(), 0);
        QTest::mouseClick(Item(MethodButtonId(2)), Qt::LeftButton);
        QVERIFY(m_dlg->Reading());
        // Called while the read for code 2 is under way; the method stays 2, and only the picture
        // changes.
        m_dlg->ChoosePicture(photo);
        QTRY_VERIFY(!m_dlg->Reading());
        const pipeline::RenderSpec settings = dialog_testing::RenderOf(2);
        // Expected() names no file, so the new picture's path is passed here directly.
        QVERIFY(Shown(kRightFrame) == dialog_testing::ExpectedInner(FrameSize(), settings, photo));
        QVERIFY(Shown(kLeftFrame) ==
                dialog_testing::ExpectedInner(FrameSize(), std::nullopt, photo));
    }

    void repaintsWhileAMessageBoxIsOpenStartNoDisplay() {
        QTRY_VERIFY(Shown(kRightFrame) == Expected(101));
        const std::vector<surface::Pixel> before = Shown(kRightFrame);
        // Starts false, so the test also fails if the message box never appears.
        bool unchanged = false;
        m_window->SetMessageBox([&](QWidget*, const QString&, const QString& text) {
            m_messages << text;
            m_folder->Replace(
                testing_support::Uniform(5, 5, {0, 0, 255}));  // what a display would now show
            // Repaints at once, then lets queued events run, so a display started either way would
            // show up in the comparison.
            m_window->repaint();
            QTest::qWait(20);
            unchanged = Shown(kRightFrame) == before;
            // Put back before the handler returns, because the display of method 2 follows the
            // message and is compared with the test picture.
            m_folder->Replace(dialog_testing::TestPicture());
        });
        Field(kFsField)->setText(QStringLiteral("abc"));
        QTest::mouseClick(Item(MethodButtonId(2)), Qt::LeftButton);
        QVERIFY(unchanged);
        QCOMPARE(m_messages, QStringList{QStringLiteral("Enter an integer.")});
        QVERIFY(Shown(kRightFrame) == Expected(2));
    }

    void realMessageBoxHasOneOkButtonAndTheProgramsName() {
        QString title;
        int buttons = 0;
        m_window->SetMessageBox([&](QWidget* parent, const QString& boxTitle, const QString& text) {
            m_messages << text;
            // Polls until the box is up, so the test cannot hang on it.
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box) return;
                // Stopped first, so that no further tick can run this handler again while the box
                // is being examined.
                closer.stop();
                m_window->repaint();
                title = box->windowTitle();
                buttons = static_cast<int>(box->buttons().size());
                box->button(QMessageBox::Ok)->click();
            });
            closer.start(10);
            // Blocks in the box's own event loop until the timer clicks Ok, so the timer has to be
            // started before this call.
            QtDialogWindow::ShowQtMessageBox(parent, boxTitle, text);
        });
        Field(kSierraField)->setText(QStringLiteral("300"));
        QTest::mouseClick(Item(MethodButtonId(8)), Qt::LeftButton);
        QCOMPARE(m_messages, QStringList{QStringLiteral("Enter an integer between 1 and 256.")});
        QCOMPARE(title, QCoreApplication::applicationName());
        QCOMPARE(buttons, 1);
        QCOMPARE(m_dlg->m_nMethod, 8);
        // The rejected field gets the focus with its text selected, so typing replaces it.
        QCOMPARE(m_window->focusWidget(), Item(kSierraField));
        QCOMPARE(Field(kSierraField)->selectedText(), QStringLiteral("300"));
    }
};

// Supplies main with a QApplication. The moc output is included after the class because Q_OBJECT
// is used in a .cpp file and the generated code needs the full definition.
QTEST_MAIN(QtDialogTest)
#include "QtDialogTest.moc"
