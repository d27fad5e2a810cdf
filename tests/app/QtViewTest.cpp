// The frames' zoom, pan and readout on real widgets (offscreen platform): exact blocks in both
// frames at every k:1 level, the smooth fit's box means, the wheel, drags and keys, a resized
// window, and that none of it runs a display.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtTest>
#include <map>
#include <memory>

#include "app/QuenbyDlg.h"
#include "image/MyDIB.h"
#include "resources/QuenbyDialog.h"
#include "tests/app/DialogTestSupport.h"
#include "tests/app/QtDialogTestSupport.h"
#include "ui/qt/QtDialogWindow.h"
#include "ui/qt/QtFrame.h"
#include "ui/qt/QtFrameLink.h"

using namespace resources;
using testing_support::Bgr;
using ui::qt::QtDialogWindow;
using ui::qt::QtFrame;
using view::Zoom;

namespace {

// Red and green name a pixel's column and row; blue depends on both, so the methods have
// colours to work on and the frame's background never passes for a pixel.
constexpr int kWidth = 150, kHeight = 120;

// The sum passes 255 and the cast keeps its low eight bits: (100, 10) gives 530, stored as 18.
// Decode recomputes the value with this same function, so the wrap does no harm.
std::uint8_t BlueOf(int x, int y) {
    return static_cast<std::uint8_t>(x * 5 + y * 3);
}

// Both coordinates fit a byte because the picture is 150 x 120. A side above 256 would wrap and
// make two pixels decode alike.
testing_support::WorkImage CoordinatePicture() {
    return testing_support::Generate(kWidth, kHeight, [](int x, int y) {
        return Bgr{BlueOf(x, y), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x)};
    });
}

// The picture pixel a left-frame pixel shows, or none for the background.
std::optional<QPoint> Decode(QRgb pixel) {
    const int x = qRed(pixel), y = qGreen(pixel);
    // A colour counts as a picture pixel only if all three channels agree. Red 10, green 20 needs
    // blue 10 * 5 + 20 * 3 = 110 and then decodes to (10, 20); a gray of 128 fails already because
    // 128 is not below the height of 120.
    if (x >= kWidth || y >= kHeight || qBlue(pixel) != BlueOf(x, y)) return std::nullopt;
    return QPoint(x, y);
}

// ./bitmap.bmp after a method, top-down, as 0xFFRRGGBB.
struct Processed {
    // Reads the file as it is at this moment, so it has to be built while the folder still holds
    // the picture, and after any replacement that it should reflect.
    explicit Processed(int code) {
        QVERIFY(picture.Load("./bitmap.bmp"));
        QVERIFY(pipeline::ProcessPicture(picture, dialog_testing::RenderOf(code)) ==
                pipeline::Applied::kRan);
    }
    QRgb At(int x, int y) const {
        // The stored rows run bottom-up: y = 0 of a picture 120 high is row 119. Rows are stepped
        // by the stride because BMP rows can carry padding after their 3 * width bytes.
        const std::uint8_t* p = picture.GetBits() +
                                std::size_t(picture.GetHeight() - 1 - y) * picture.GetStride() +
                                3 * std::size_t(x);
        // The bytes lie in the order blue, green, red. qRgb sets alpha to 255, so the value
        // compares equal to an opaque pixel of a frame's image.
        return qRgb(p[2], p[1], p[0]);
    }
    image::CMyDIB picture;
};

QString Rgb(QRgb pixel) {
    return QStringLiteral("%1 %2 %3").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

}  // namespace

// Qt Test runs init and cleanup around every test slot, and for each data row, so each case has
// its own folder, dialog and window. The helpers are kept out of the slots section, since Qt Test
// would run a private slot as a test.
class QtViewTest : public QObject {
    Q_OBJECT

private:
    QtFrame* Frame(int id) const { return m_window->Frame(id); }
    ui::qt::QtFrameLink& Link() const { return *m_window->FrameLink(); }
    // The right frame's picture area, in the frame's own coordinates. The tests use it for the
    // left frame too, so they rely on both frames having the same layout.
    QRect Area() const {
        const surface::Rect a = Frame(kRightFrame)->PictureArea();
        return {a.x, a.y, a.width, a.height};
    }
    QPoint Centre() const { return Area().center(); }

    // Builds from the bottom up: the folder with the picture, the dialog, then the window that
    // works on the dialog.
    void OpenDialog(const testing_support::WorkImage& picture) {
        m_folder = std::make_unique<dialog_testing::PictureFolder>(picture);
        m_dlg = std::make_unique<CQuenbyDlg>(ui::dialog::IconHandle{kMainIcon});
        m_window = std::make_unique<QtDialogWindow>(*m_dlg);
        // One test object serves all the slots, so messages of an earlier test would still be
        // here. Recording starts before the window opens, so that messages raised while opening
        // are caught too.
        m_messages.clear();
        dialog_testing::RecordMessages(*m_window, m_messages);
        QVERIFY(dialog_testing::OpenAndShow(*m_window));
        // The pictures may arrive only once the event loop runs, so this waits for both; a test
        // may then read either frame at once.
        QTRY_VERIFY(Frame(kLeftFrame)->Picture() && Frame(kRightFrame)->Picture());
    }

    // button is the one that caused the event and held is the state after it: a move has no button
    // but the left one held, a release has the left button and none held. sendEvent returns after
    // the event is handled, so a check may follow directly.
    void Send(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButton button,
              Qt::MouseButtons held) {
        QMouseEvent event(type, at, to->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(to, &event);
    }
    // The angle is in eighths of a degree, as Qt has it: 120 is one notch of an ordinary wheel,
    // positive when turned away from the user.
    void Wheel(QWidget* to, QPoint at, int angle) {
        QWheelEvent event(at, to->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(to, &event);
    }
    // Goes through a point halfway, so a pan is made of two moves whose sum must still be exactly
    // to - from.
    void Drag(QWidget* frame, QPoint from, QPoint to) {
        Send(frame, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        Send(frame, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        Send(frame, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Send(frame, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    // The picture pixel the left frame shows at a point of the frames.
    std::optional<QPoint> ShownAt(QPoint at) const {
        return Decode(Frame(kLeftFrame)->Image().pixel(at));
    }

    // Over the whole area: where the left frame shows picture pixel (x, y) the right frame shows
    // the method's (x, y), elsewhere both show the background; each pixel shown is one block of
    // block x block screen pixels, cut only by the area's edges; and the pixels shown are a
    // rectangle of the picture without gaps, placed where the viewport says.
    void CheckBlocks(int block, int code) { CheckBlocks(block, Processed(code)); }
    // Takes a finished result, so a test can compute it first and check the frames after the
    // picture file is gone.
    void CheckBlocks(int block, const Processed& processed) {
        const QImage& left = Frame(kLeftFrame)->Image();
        const QImage& right = Frame(kRightFrame)->Image();
        const QRect area = Area();
        std::map<std::pair<int, int>, std::pair<QRect, int>> seen;  // bounds and count
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const auto pixel = Decode(left.pixel(x, y));
                // Where the viewport puts it: the pixel the readout names there.
                const auto named =
                    view::PixelAt(Link().Viewport(), {kWidth, kHeight},
                                  {area.width(), area.height()}, {x - area.left(), y - area.top()});
                QCOMPARE(pixel.has_value(), named.has_value());
                if (named) QCOMPARE(*pixel, QPoint(named->x, named->y));
                if (!pixel) {
                    QCOMPARE(right.pixel(x, y), left.pixel(x, y));
                    continue;
                }
                QCOMPARE(right.pixel(x, y), processed.At(pixel->x(), pixel->y()));
                // The first sight of a picture pixel creates its entry with a null rectangle and a
                // count of 0; uniting a null rectangle with another gives the other.
                auto& [bounds, count] = seen[{pixel->x(), pixel->y()}];
                bounds |= QRect(x, y, 1, 1);
                ++count;
            }
        // With nothing but background the loop below would check nothing and pass.
        QVERIFY(!seen.empty());
        QRect pictureBounds;
        for (const auto& [pixel, shown] : seen) {
            const auto& [bounds, count] = shown;
            // Equal only if the screen pixels fill their bounding rectangle: a 3 x 3 block counts
            // 9, while the same colour in two separate places would have bounds larger than its
            // count.
            QCOMPARE(count, bounds.width() * bounds.height());
            const bool cutX = bounds.left() == area.left() || bounds.right() == area.right();
            const bool cutY = bounds.top() == area.top() || bounds.bottom() == area.bottom();
            // A block may be narrower than its full side only where it touches the left or right
            // edge of the area; the height is treated likewise at the top and bottom.
            QVERIFY(bounds.width() == block || (cutX && bounds.width() < block));
            QVERIFY(bounds.height() == block || (cutY && bounds.height() < block));
            pictureBounds |= QRect(pixel.first, pixel.second, 1, 1);
        }
        // The map holds each picture pixel once, so a shown part of 40 x 30 pixels must have 1200
        // entries; one skipped column or row makes the count fall short.
        QCOMPARE(qsizetype(pictureBounds.width()) * pictureBounds.height(), qsizetype(seen.size()));
    }

    std::unique_ptr<dialog_testing::PictureFolder> m_folder;
    std::unique_ptr<CQuenbyDlg> m_dlg;
    std::unique_ptr<QtDialogWindow> m_window;
    QStringList m_messages;

private slots:
    void init() { OpenDialog(CoordinatePicture()); }

    void cleanup() {
        // The window was built on a reference to the dialog, so it goes first.
        m_window.reset();
        m_dlg.reset();
        m_folder.reset();
    }

    // One row for each k:1 level. The fit levels are left out because CheckBlocks needs a whole
    // number of screen pixels per block.
    void blocksAreExactInBothFrames_data() {
        QTest::addColumn<int>("zoom");
        for (const Zoom zoom : view::kZooms)
            if (!view::IsFit(zoom)) QTest::newRow(view::ZoomName(zoom).data()) << int(zoom);
    }
    void blocksAreExactInBothFrames() {
        QFETCH(int, zoom);
        Link().ZoomAtCentre(Zoom(zoom));
        // No method has been clicked, so this also expects the opening display to be that of code
        // 101.
        CheckBlocks(view::BlockSize(Zoom(zoom)), 101);
        // Panned by an amount that is no multiple of the block.
        Drag(Frame(kRightFrame), Centre(), Centre() + QPoint(-37, -29));
        CheckBlocks(view::BlockSize(Zoom(zoom)), 101);
        QVERIFY(m_messages.isEmpty());
    }

    // Checks the smooth fit against means computed here from the source pixels. The two axes
    // shrink by different factors, so the fit must scale each on its own to fill the area.
    void smoothFitIsTheBoxMean() {
        // Twice the area's width and three times its height: each screen pixel covers 2 x 3.
        const QRect area = Area();
        const testing_support::WorkImage picture =
            testing_support::Awkward(2 * area.width(), 3 * area.height(), 5);
        m_folder->Replace(picture);
        // The file was only replaced on disk; this click runs the display that reads it.
        QTest::mouseClick(m_window->Item(1007), Qt::LeftButton);  // Bayer RGB 3bit, code 101
        QMenu menu;
        Link().AddZoomActions(menu, *Frame(kLeftFrame), Centre());
        // The action is found by the start of its text. If none matches, nothing is triggered and
        // the zoom comparison below fails.
        for (QAction* action : menu.actions())
            if (action->text().startsWith(QStringLiteral("Fit, smooth"))) action->trigger();
        QCOMPARE(Link().Viewport().zoom, Zoom::kFitSmooth);

        const Processed processed(101);
        const QImage& left = Frame(kLeftFrame)->Image();
        const QImage& right = Frame(kRightFrame)->Image();
        // Mean of the 2 x 3 source pixels under screen pixel (i, j): (4, 2) covers columns 8 and 9
        // and rows 6 to 8. Adding 3 before dividing by 6 rounds to nearest, halves up: a sum of 8
        // gives 1, a sum of 9 gives 2.
        const auto mean = [](auto pixelAt, int i, int j) {
            int sums[3] = {0, 0, 0};
            for (int y = 3 * j; y < 3 * j + 3; ++y)
                for (int x = 2 * i; x < 2 * i + 2; ++x) {
                    const QRgb p = pixelAt(x, y);
                    sums[0] += qRed(p), sums[1] += qGreen(p), sums[2] += qBlue(p);
                }
            return qRgb((sums[0] + 3) / 6, (sums[1] + 3) / 6, (sums[2] + 3) / 6);
        };
        const auto original = [&](int x, int y) {
            const Bgr p = picture.At(x, y);
            return qRgb(p.r, p.g, p.b);
        };
        // The right frame must average the method's output at full size, which differs from
        // running the method on an averaged picture.
        const auto result = [&](int x, int y) { return processed.At(x, y); };
        // Mismatches are counted over the whole area and compared once at the end.
        int wrong = 0;
        for (int j = 0; j < area.height(); ++j)
            for (int i = 0; i < area.width(); ++i) {
                const QPoint at = area.topLeft() + QPoint(i, j);
                wrong += left.pixel(at) != mean(original, i, j);
                wrong += right.pixel(at) != mean(result, i, j);
            }
        QCOMPARE(wrong, 0);
    }

    void wheelDragAndDoubleClickMoveBothFrames() {
        // Copies, not references: a QImage copy keeps these pixels when the frame later paints its
        // own image.
        const QImage atStart = Frame(kLeftFrame)->Image();
        const QImage resultAtStart = Frame(kRightFrame)->Image();
        QtFrame* frame = Frame(kLeftFrame);
        // Away from the centre, so a zoom that held the centre rather than the pointed pixel would
        // be noticed.
        const QPoint at = Area().topLeft() + QPoint(301, 97);
        const auto pointed = ShownAt(at);
        QVERIFY(pointed);
        for (const Zoom expected : {Zoom::k1, Zoom::k2, Zoom::k3}) {
            Wheel(frame, at, 120);
            QCOMPARE(Link().Viewport().zoom, expected);
            QCOMPARE(ShownAt(at), pointed);
        }
        Wheel(frame, at, -120);
        QCOMPARE(Link().Viewport().zoom, Zoom::k2);
        QCOMPARE(ShownAt(at), pointed);

        // A drag from the right frame moves the picture in both by the same screen pixels.
        Drag(Frame(kRightFrame), at, at + QPoint(-10, 7));
        // The pixel that was under the pointer has moved along with the drag. At 2:1 the 7 rows
        // are no multiple of the block, so the pan has to work in screen pixels.
        QCOMPARE(ShownAt(at + QPoint(-10, 7)), pointed);
        QCOMPARE(Frame(kRightFrame)->Image().pixel(at + QPoint(-10, 7)),
                 Processed(101).At(pointed->x(), pointed->y()));

        // Double-click: back to the fit, which is the start view pixel for pixel; then 1:1 at
        // the pointed pixel.
        Send(frame, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(Link().Viewport().zoom, Zoom::kFit);
        QVERIFY(Frame(kLeftFrame)->Image() == atStart);
        QVERIFY(Frame(kRightFrame)->Image() == resultAtStart);
        // The view is at the start fit again, so the point lies over the same picture pixel as at
        // the beginning, and 1:1 must keep it there.
        Send(frame, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(Link().Viewport().zoom, Zoom::k1);
        QCOMPARE(ShownAt(at), pointed);
    }

    void keysZoomAndDigitsStillType() {
        m_window->activateWindow();
        // Keyboard focus takes effect only in an active window.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        auto* field = qobject_cast<QLineEdit*>(m_window->Item(kBayerField));
        field->setFocus();
        // Each step starts from the zoom the one before it left: 4, then up to 6 and 8, down to 6;
        // 1, then down to the fit. The order of the rows therefore matters. The equals key has to
        // act as plus.
        const struct {
            Qt::Key key;
            Zoom zoom;
        } steps[] = {{Qt::Key_4, Zoom::k4},     {Qt::Key_Plus, Zoom::k6},
                     {Qt::Key_Equal, Zoom::k8}, {Qt::Key_Minus, Zoom::k6},
                     {Qt::Key_1, Zoom::k1},     {Qt::Key_Minus, Zoom::kFit},
                     {Qt::Key_8, Zoom::k8},     {Qt::Key_0, Zoom::kFit}};
        for (const auto& step : steps) {
            // The keys go to the edit field, so the shortcuts must work while it has the focus.
            QTest::keyClick(field, step.key, Qt::ControlModifier);
            QCOMPARE(Link().Viewport().zoom, step.zoom);
        }
        // The field still has its opening text: the digits pressed with Ctrl were not typed into
        // it.
        QCOMPARE(field->text(), QStringLiteral("1"));
        field->selectAll();
        QTest::keyClick(field, Qt::Key_7);
        QCOMPARE(field->text(), QStringLiteral("7"));
        QCOMPARE(Link().Viewport().zoom, Zoom::kFit);
    }

    void readoutNamesThePixelInBothFrames() {
        QLabel* readout = m_window->Readout();
        QVERIFY(readout->geometry().top() > Frame(kLeftFrame)->geometry().bottom());
        for (const Zoom zoom : {Zoom::kFit, Zoom::k4}) {
            Link().ZoomAtCentre(zoom);
            // The corner of the area and a point off the centre, at the fit and at 4:1, where the
            // same points show other picture pixels.
            for (const QPoint at : {Area().topLeft(), Centre() + QPoint(13, -5)}) {
                QTest::mouseMove(Frame(kRightFrame), at);
                // The pointer is over the right frame, but the position is decoded from the left
                // one, whose colours carry the coordinates; both show the same pixel at the same
                // point.
                const auto pixel = ShownAt(at);
                QVERIFY(pixel);
                const QString expected = QStringLiteral("x %1 y %2  left %3  right %4")
                                             .arg(pixel->x())
                                             .arg(pixel->y())
                                             .arg(Rgb(Frame(kLeftFrame)->Image().pixel(at)),
                                                  Rgb(Processed(101).At(pixel->x(), pixel->y())));
                QTRY_COMPARE(readout->text(), expected);
            }
        }
        // Off the frames there is no pixel to name, so the text must become empty.
        QTest::mouseMove(m_window->Item(kExitButton));
        QTRY_COMPARE(readout->text(), QString());
    }

    void resizeGrowsBothFramesEqually() {
        const QRect left = Frame(kLeftFrame)->geometry(), right = Frame(kRightFrame)->geometry();
        const QRect exit = m_window->Item(kExitButton)->geometry();
        const QRect readout = m_window->Readout()->geometry();
        Link().ZoomAtCentre(Zoom::k2);
        const view::Viewport zoomed = Link().Viewport();
        // An odd width: each frame grows by 201 / 2 = 100, the right one also moves by 100, and
        // the pixel left over goes to neither. The button at the right moves by the full 201.
        m_window->resize(m_window->size() + QSize(201, 120));
        QCOMPARE(Frame(kLeftFrame)->geometry(), left.adjusted(0, 0, 100, 120));
        QCOMPARE(Frame(kRightFrame)->geometry(), right.adjusted(100, 0, 200, 120));
        QCOMPARE(m_window->Item(kExitButton)->geometry(), exit.translated(201, 0));
        QCOMPARE(m_window->Readout()->geometry(), readout.adjusted(0, 120, 200, 120));
        // The repaint is a display at the new size, at the same zoom and position.
        QTRY_COMPARE(Area().size(), right.size() + QSize(100 - 4, 120 - 4));
        // Area reads the right frame, so the left one is waited for separately before the blocks
        // of both are compared.
        QTRY_COMPARE(Frame(kLeftFrame)->PictureArea().width, Area().width());
        QCOMPARE(Link().Viewport(), zoomed);
        CheckBlocks(2, 101);
        // Back to the start size, the start layout.
        m_window->resize(m_window->minimumSize());
        QCOMPARE(Frame(kLeftFrame)->geometry(), left);
        QCOMPARE(Frame(kRightFrame)->geometry(), right);
        QCOMPARE(m_window->Item(kExitButton)->geometry(), exit);
    }

    void maximisedTheFramesTakeTheScreen() {
        const QSize start = m_window->size();
        const QRect left = Frame(kLeftFrame)->geometry(), right = Frame(kRightFrame)->geometry();
        const QRect exit = m_window->Item(kExitButton)->geometry();
        m_window->showMaximized();
        // The sums below need a screen clearly larger than the start window; the margin of 100
        // also tells the maximised size from the old one.
        QTRY_VERIFY(m_window->isMaximized() && m_window->width() > start.width() + 100 &&
                    m_window->height() > start.height() + 100);
        // Integer division, as in the layout: an odd pixel of extra width goes to neither frame,
        // but still moves the exit button.
        const int grow = (m_window->width() - start.width()) / 2;
        const int taller = m_window->height() - start.height();
        QCOMPARE(Frame(kLeftFrame)->geometry(), left.adjusted(0, 0, grow, taller));
        QCOMPARE(Frame(kRightFrame)->geometry(), right.adjusted(grow, 0, 2 * grow, taller));
        QCOMPARE(m_window->Item(kExitButton)->geometry(),
                 exit.translated(m_window->width() - start.width(), 0));
        QTRY_COMPARE(Area().size(), Frame(kRightFrame)->size() - QSize(4, 4));
        QVERIFY(m_messages.isEmpty());
    }

    void zoomAndPanRunNoDisplayAndADisplayKeepsThem() {
        Link().ZoomAtCentre(Zoom::k4);
        // Must come before the file is removed, since it reads that file.
        const Processed processed(101);
        // Without the file a display would report it and clear the frames.
        m_folder->Remove();
        Drag(Frame(kLeftFrame), Centre(), Centre() + QPoint(25, 18));
        // One notch in and one out at the same point end at 4:1 again, which the block check below
        // counts on.
        Wheel(Frame(kLeftFrame), Centre(), 120);
        Wheel(Frame(kLeftFrame), Centre(), -120);
        QTest::mouseMove(Frame(kRightFrame), Centre());
        // Gives a display that was merely queued the time to run and report the absent file;
        // without the wait an empty message list would prove little.
        QTest::qWait(50);
        QVERIFY(m_messages.isEmpty());
        QVERIFY(Frame(kLeftFrame)->Picture() && Frame(kRightFrame)->Picture());
        CheckBlocks(4, processed);

        m_folder->Replace(CoordinatePicture());
        const view::Viewport before = Link().Viewport();
        // With the file back, a real display runs. It changes the right frame to the new method's
        // result but must leave zoom and position as they were.
        QTest::mouseClick(m_window->Item(1005), Qt::LeftButton);  // Quenby 2x2, code 2
        QCOMPARE(Link().Viewport(), before);
        CheckBlocks(4, 2);
        QVERIFY(m_messages.isEmpty());
    }
};

// Supplies a main with the QApplication that widgets need. The include after it brings in the
// meta-object code, needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(QtViewTest)
#include "QtViewTest.moc"
