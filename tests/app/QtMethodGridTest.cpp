// The window of all methods on real widgets (offscreen platform): every tile is the core's output
// for its method, kept in its smallest exact form, tiles zoom and pan together, a click shows the
// method in the dialog, sorting follows a figure, a display with other settings renders again, and
// closing leaves no thread.
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <set>

#include "app/MethodGridMenu.h"
#include "app/QuenbyDlg.h"
#include "halftone/Threads.h"
#include "image/MyDIB.h"
#include "parallel/ThreadPool.h"
#include "pipeline/Display.h"
#include "pipeline/ProcessPicture.h"
#include "resources/QuenbyDialog.h"
#include "tests/app/DialogTestSupport.h"
#include "ui/grid/QtMethodGrid.h"
#include "ui/qt/QtDialogWindow.h"
#include "ui/qt/QtFrame.h"
#include "ui/qt/QtFrameLink.h"

using namespace resources;
using ui::grid::QtMethodGrid;
using ui::qt::QtDialogWindow;
using ui::qt::QtFrame;

namespace {

// The grid's methods: every one but the palette methods, which wait for a palette chooser.
int ShownMethods() {
    int shown = 0;
    for (const pipeline::MethodInfo& method : pipeline::Methods()) shown += !method.NeedsPalette();
    return shown;
}

std::size_t ThreadsNow() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return std::size_t(std::distance(begin(tasks), end(tasks)));
}

// Whether a frame keeps exactly the pixels of picture's stored rows, in whatever form.
bool Keeps(const QtFrame& frame, const image::CMyDIB& picture) {
    const std::int32_t width = picture.GetWidth(), height = picture.GetHeight();
    if (!frame.HasPicture() || !(frame.PictureSize() == surface::Size{width, height})) return false;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint8_t* p =
                picture.GetBits() + std::size_t(height - 1 - y) * picture.GetStride() + 3 * x;
            if (frame.PixelOf(x, y) != (0xFF000000u | p[2] << 16 | p[1] << 8 | p[0])) return false;
        }
    return true;
}

// The most bytes a picture's pixels take in their smallest exact form: a bit a pixel in black and
// white, a byte for at most 256 colours.
std::size_t SmallestBytes(const image::CMyDIB& picture) {
    const std::int32_t width = picture.GetWidth(), height = picture.GetHeight();
    std::set<std::uint32_t> colours;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint8_t* p =
                picture.GetBits() + std::size_t(y) * picture.GetStride() + 3 * x;
            colours.insert(std::uint32_t(p[2]) << 16 | p[1] << 8 | p[0]);
        }
    const bool blackAndWhite = std::all_of(colours.begin(), colours.end(),
                                           [](std::uint32_t c) { return c == 0 || c == 0xFFFFFF; });
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    if (blackAndWhite) return std::size_t(width + 7) / 8 * std::size_t(height);
    return colours.size() <= 256 ? pixels : 3 * pixels;
}

}  // namespace

class QtMethodGridTest : public QObject {
    Q_OBJECT

private:
    // The grid has no meta-object of its own, so findChild cannot tell it from other widgets.
    QtMethodGrid* Grid() const {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* grid = dynamic_cast<QtMethodGrid*>(widget)) return grid;
        return nullptr;
    }

    // Whether every tile holds what a display shows for its method with the dialog's settings.
    bool TilesAreTheCoresOutput() const {
        image::CMyDIB original;
        if (!original.Load("./bitmap.bmp") || !Keeps(*Grid()->TileFrame(0), original)) return false;
        for (const pipeline::MethodInfo& method : pipeline::Methods()) {
            if (method.NeedsPalette()) continue;  // not in the grid until the dialog has palettes
            image::CMyDIB processed;
            processed.Load("./bitmap.bmp");
            if (pipeline::ProcessPicture(processed, pipeline::DisplayedRender(m_dlg->RenderOf(
                                                        method.code))) != pipeline::Applied::kRan)
                return false;
            const QtFrame& tile = *Grid()->TileFrame(method.code);
            if (!Keeps(tile, processed)) {
                qWarning("tile %d differs", method.code);
                return false;
            }
            if (tile.PictureBytes() > SmallestBytes(processed)) {
                qWarning("tile %d keeps %zu bytes", method.code, tile.PictureBytes());
                return false;
            }
        }
        return true;
    }

    void OpenGrid() {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::keyClick(m_window.get(), Qt::Key_M, Qt::ControlModifier);
        QVERIFY(Grid());
        QTRY_VERIFY_WITH_TIMEOUT(!Grid()->Running(), 60000);
        QCOMPARE(Grid()->Done(), ShownMethods());
    }

    std::unique_ptr<dialog_testing::PictureFolder> m_folder;
    std::unique_ptr<CQuenbyDlg> m_dlg;
    std::unique_ptr<QtDialogWindow> m_window;
    QStringList m_messages;
    std::size_t m_threads = 0;

    // As in the program: the methods of the grid's workers and the dialog's share one pool.
    parallel::ThreadPool m_pool{4};
    halftone::ThreadPoolScope m_poolScope{&m_pool};

private slots:
    void init() {
        m_folder =
            std::make_unique<dialog_testing::PictureFolder>(testing_support::Awkward(97, 61, 4));
        m_dlg = std::make_unique<CQuenbyDlg>(ui::dialog::IconHandle{kMainIcon});
        m_window = std::make_unique<QtDialogWindow>(*m_dlg);
        m_window->SetMessageBox(
            [this](QWidget*, const QString&, const QString& text) { m_messages << text; });
        AddMethodGrid(*m_window, *m_dlg);
        m_window->Open();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(m_window->Frame(kRightFrame)->Picture());
        m_threads = ThreadsNow();
    }

    void cleanup() {
        m_window.reset();
        m_dlg.reset();
        m_folder.reset();
    }

    void tilesAreTheCoresOutputAndFollowTheSettings() {
        OpenGrid();
        QVERIFY(TilesAreTheCoresOutput());
        // The gray box is a display with other settings: the methods run again.
        QTest::mouseClick(m_window->Item(kGrayscaleBox), Qt::LeftButton);
        QTRY_VERIFY(m_dlg->m_bGrayscale != 0);
        QTRY_VERIFY_WITH_TIMEOUT(!Grid()->Running() && Grid()->Done() == ShownMethods(), 60000);
        QVERIFY(TilesAreTheCoresOutput());
        QVERIFY(m_messages.isEmpty());
    }

    // The methods without a field of their own run with the group's count, those that take the
    // strength with its strength, and their captions say so.
    void tilesTakeTheMoreMethodsSettings() {
        m_dlg->m_more.levelCount = 7;
        m_dlg->m_more.options.strength = 40;
        OpenGrid();
        QVERIFY(TilesAreTheCoresOutput());
        QStringList titles;
        for (const QLabel* label : Grid()->findChildren<QLabel*>())
            titles << label->text().section(QLatin1Char('\n'), 0, 0);
        int strong = 0;
        for (const pipeline::MethodInfo& method : pipeline::Methods()) {
            if (!method.TakesStrength() || method.NeedsPalette()) continue;
            ++strong;
            QString title =
                QString::fromUtf8(method.caption.data(), qsizetype(method.caption.size()));
            if (method.TakesLevelCount()) title += QStringLiteral(" = 7");
            title += QStringLiteral(", strength 40 %");
            QVERIFY2(titles.contains(title), qPrintable(title));
        }
        QVERIFY(strong > 0);
        QVERIFY(m_messages.isEmpty());
    }

    void tilesMoveTogetherAndAClickShowsTheMethod() {
        OpenGrid();
        QtMethodGrid* grid = Grid();
        QCOMPARE(grid->Link().Viewport().zoom, view::Zoom::k1);  // the dialog is at Fit
        QtFrame* tile = grid->TileFrame(202);
        const QPoint at(140, 110);
        // Each event made just before it is sent: Qt's events of one device share their points.
        const auto send = [tile](QEvent::Type type, QPoint to, Qt::MouseButton button,
                                 Qt::MouseButtons held) {
            QMouseEvent event(type, to, tile->mapToGlobal(to), button, held, Qt::NoModifier);
            QApplication::sendEvent(tile, &event);
        };
        const view::Viewport before = grid->Link().Viewport();
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, at + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at + QPoint(30, 20), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(grid->Link().Viewport().left, before.left - 30);
        QCOMPARE(grid->Link().Viewport().top, before.top - 20);
        // Every tile shows its own pixel of the same place.
        const surface::Rect area = tile->PictureArea();
        const auto pixel =
            view::PixelAt(grid->Link().Viewport(), {97, 61}, {area.width, area.height},
                          {at.x() - area.x, at.y() - area.y});
        QVERIFY(pixel);
        for (const int code : grid->Order())
            QCOMPARE(grid->TileFrame(code)->Image().pixel(at),
                     *grid->TileFrame(code)->PixelOf(pixel->x, pixel->y));

        QTest::mouseClick(tile, Qt::LeftButton, {}, at);
        QCOMPARE(m_dlg->m_nMethod, 202);
        image::CMyDIB shown;
        QVERIFY(shown.Load("./bitmap.bmp"));
        QVERIFY(pipeline::ProcessPicture(shown, dialog_testing::RenderOf(202)) ==
                pipeline::Applied::kRan);
        QVERIFY(Keeps(*m_window->Frame(kRightFrame), shown));

        // Back in the dialog, the ring and Enter are on the method's button, as after a click
        // on it, not on the button that had them before.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto* button = qobject_cast<QPushButton*>(m_window->Item(MethodButtonId(202)));
        QTRY_VERIFY(button->hasFocus());
        QVERIFY(button->isDefault());
        for (const int other : {MethodButtonId(30), MethodButtonId(16)})
            QVERIFY(!qobject_cast<QPushButton*>(m_window->Item(other))->isDefault());
        QTest::keyClick(m_window.get(), Qt::Key_Return);
        QCOMPARE(m_dlg->m_nMethod, 202);
    }

    void sortingFollowsAFigure() {
        OpenGrid();
        Grid()->SortBy(ui::grid::SortKey::kSsim);
        const std::vector<int> order = Grid()->Order();
        QCOMPARE(order.front(), 0);
        QCOMPARE(order.size(), std::size_t(ShownMethods()) + 1);
        // Read back from the captions' figures would restate the code; the order of two methods
        // whose SSIM differs plainly is enough: 18 bits per pixel beats black and white.
        const auto position = [&](int code) { return std::find(order.begin(), order.end(), code); };
        QVERIFY(position(106) < position(2));
        Grid()->SortBy(ui::grid::SortKey::kTable);
        const std::vector<int> table = Grid()->Order();
        QVERIFY(std::is_sorted(table.begin(), table.end()));
    }

    void closingCancelsAndLeavesNoThread() {
        // Large enough that the methods are still running when the window closes.
        m_folder->Replace(testing_support::Awkward(1600, 1200, 9));
        QTest::mouseClick(m_window->Item(1007), Qt::LeftButton);
        m_threads = ThreadsNow();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::keyClick(m_window.get(), Qt::Key_M, Qt::ControlModifier);
        QPointer<QtMethodGrid> grid = Grid();
        QVERIFY(grid && grid->Running());
        grid->close();
        QTRY_VERIFY_WITH_TIMEOUT(grid.isNull(), 30000);
        QCOMPARE(ThreadsNow(), m_threads);
        QVERIFY(m_messages.isEmpty());
    }
};

QTEST_MAIN(QtMethodGridTest)
#include "QtMethodGridTest.moc"
