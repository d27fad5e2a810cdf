// Mouse, keys and menu of the linked frames, and the readout.
#include "ui/qt/QtFrameLink.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QShortcut>
#include <QWheelEvent>
#include <algorithm>

#include "ui/qt/QtFrame.h"
#include "ui/qt/QtText.h"

namespace ui::qt {
namespace {

// Eighths of a degree per wheel step, as mice report them.
constexpr int kWheelStep = 120;

surface::Size PictureSize(const QtFrame& frame) {
    return frame.PictureSize();
}

surface::Size AreaSize(const QtFrame& frame) {
    const surface::Rect area = frame.PictureArea();
    return {area.width, area.height};
}

// A point of the frame in its picture area's coordinates; pinned inside the area when zooming,
// so that the border counts as the picture's edge.
view::Point InArea(const QtFrame& frame, QPoint at, bool pinned) {
    const surface::Rect area = frame.PictureArea();
    view::Point point{at.x() - area.x, at.y() - area.y};
    // In an area 100 wide, x -1 becomes 0 and x 100 becomes 99. An empty area is left alone, since
    // std::clamp needs its lower bound not to exceed the upper.
    if (pinned && area.width > 0 && area.height > 0) {
        point.x = std::clamp(point.x, 0, area.width - 1);
        point.y = std::clamp(point.y, 0, area.height - 1);
    }
    return point;
}

QPoint AreaCentre(const QtFrame& frame) {
    const surface::Rect area = frame.PictureArea();
    return {area.x + area.width / 2, area.y + area.height / 2};
}

QString Rgb(surface::Pixel pixel) {
    return QStringLiteral("%1 %2 %3")
        .arg((pixel >> 16) & 0xFF)
        .arg((pixel >> 8) & 0xFF)
        .arg(pixel & 0xFF);
}

QString FrameName(std::size_t index, std::size_t count) {
    // The names left and right rely on the frames being handed over from left to right.
    if (count == 2) return index == 0 ? QStringLiteral("left") : QStringLiteral("right");
    return QStringLiteral("frame %1").arg(index + 1);
}

// The keys of a level; none for the smooth fit and 16:1.
QKeySequence KeysOf(view::Zoom zoom) {
    switch (zoom) {
        case view::Zoom::kFit:
            return QKeySequence(Qt::CTRL | Qt::Key_0);
        case view::Zoom::kFitShape:
            return QKeySequence(Qt::CTRL | Qt::Key_9);
        case view::Zoom::kFitShapeSmooth:
            return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_9);
        default:
            break;
    }
    // A block of 4 gives Ctrl+4. The limit of 8 keeps clear of Ctrl+9, which a fit uses above.
    const int block = view::BlockSize(zoom);
    if (block > 0 && block <= 8) return QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + block));
    return {};
}

}  // namespace

// The window owns the link as its QObject parent; the frames are only pointed to. There must be at
// least one, because ZoomAtCentre falls back on the first.
QtFrameLink::QtFrameLink(QWidget* window, std::vector<QtFrame*> frames, QLabel* readout)
    : QObject(window), m_window(window), m_frames(std::move(frames)), m_readout(readout) {
    for (QtFrame* frame : m_frames) {
        frame->SetLink(this);
        // Move events without a button only for the readout; Leave clears it.
        frame->setMouseTracking(true);
        frame->installEventFilter(this);
    }
    AddShortcuts(window);
}

void QtFrameLink::AddShortcuts(QWidget* window) {
    const auto add = [this, window](QKeySequence keys, auto action) {
        auto* shortcut = new QShortcut(keys, window);
        QObject::connect(shortcut, &QShortcut::activated, this, action);
    };
    for (const view::Zoom zoom : view::kZooms)
        if (const QKeySequence keys = KeysOf(zoom); !keys.isEmpty())
            add(keys, [this, zoom] { ZoomAtCentre(zoom); });
    // Both steps read the level when the key is pressed, not when the shortcut is made.
    const auto in = [this] { ZoomAtCentre(view::StepIn(m_viewport.zoom)); };
    const auto out = [this] { ZoomAtCentre(view::StepOut(m_viewport.zoom, m_viewport.fit)); };
    add(QKeySequence(Qt::CTRL | Qt::Key_Plus), in);
    // On many keyboards plus is Shift with the equals key, so this lets Ctrl and that key zoom in
    // without Shift.
    add(QKeySequence(Qt::CTRL | Qt::Key_Equal), in);
    add(QKeySequence(Qt::CTRL | Qt::Key_Minus), out);
}

// The first frame that holds a picture stands for all of them when no pointer position says which
// one is meant, as with keys and CentrePixel.
const QtFrame* QtFrameLink::PictureFrame() const {
    const auto it = std::find_if(m_frames.begin(), m_frames.end(),
                                 [](const QtFrame* frame) { return frame->HasPicture(); });
    return it == m_frames.end() ? nullptr : *it;
}

// An unchanged viewport stops here, without redraw or callback. The level is compared before it is
// overwritten, and m_onZoom runs after the redraws, for a new level but not for a mere pan.
void QtFrameLink::SetViewport(const view::Viewport& viewport) {
    if (viewport == m_viewport) return;
    const bool newLevel = viewport.zoom != m_viewport.zoom;
    m_viewport = viewport;
    for (QtFrame* frame : m_frames) frame->Redraw();
    if (newLevel && m_onZoom) m_onZoom(m_viewport.zoom);
}

std::optional<view::Point> QtFrameLink::CentrePixel() const {
    const QtFrame* frame = PictureFrame();
    if (!frame) return std::nullopt;
    return view::PixelAt(m_viewport, PictureSize(*frame), AreaSize(*frame),
                         InArea(*frame, AreaCentre(*frame), true));
}

void QtFrameLink::AddMenuAction(const QString& text, const QKeySequence& keys,
                                std::function<void()> run) {
    if (!keys.isEmpty()) {
        auto* shortcut = new QShortcut(keys, m_window);
        // run is copied into the connection here and moved into the list below, so this has to
        // come first.
        QObject::connect(shortcut, &QShortcut::activated, this, run);
    }
    m_actions.push_back({text, keys, std::move(run)});
}

void QtFrameLink::PictureChanged(QtFrame& frame) {
    // A new picture or area size may leave the position out of reach; the other frames follow.
    const view::Viewport clamped = view::Clamped(m_viewport, PictureSize(frame), AreaSize(frame));
    if (clamped == m_viewport) return;
    // Set directly rather than through SetViewport, which would also redraw the frame that
    // reports; that frame draws itself as soon as this returns.
    m_viewport = clamped;
    for (QtFrame* other : m_frames)
        if (other != &frame) other->Redraw();
}

void QtFrameLink::ZoomAt(view::Zoom zoom, const QtFrame& frame, QPoint at) {
    const QtFrame* source = &frame;
    if (!source->HasPicture()) {
        source = PictureFrame();
        // The given point belongs to a frame without a picture and means nothing in this one, so
        // its centre takes over.
        if (source) at = AreaCentre(*source);
    }
    // With no picture anywhere there is no point to hold still. The level is still set, and a fit
    // is remembered as the one to return to, so the next picture opens with it.
    if (!source) {
        view::Viewport viewport = m_viewport;
        viewport.zoom = zoom;
        if (view::IsFit(zoom)) viewport.fit = zoom;
        return SetViewport(viewport);
    }
    SetViewport(view::ZoomTo(m_viewport, zoom, PictureSize(*source), AreaSize(*source),
                             InArea(*source, at, true)));
}

void QtFrameLink::ZoomAtCentre(view::Zoom zoom) {
    const QtFrame* source = PictureFrame();
    ZoomAt(zoom, source ? *source : *m_frames.front(), source ? AreaCentre(*source) : QPoint());
}

QKeySequence QtFrameLink::ZoomKeys(view::Zoom zoom) {
    return KeysOf(zoom);
}

void QtFrameLink::AddZoomActions(QMenu& menu, const QtFrame& frame, QPoint at) {
    for (const view::Zoom zoom : view::kZooms) {
        QString text = ToQString(view::ZoomName(zoom));
        const QKeySequence keys = KeysOf(zoom);
        // The keys are only text after a tab, which the menu shows in its shortcut column. Giving
        // them to the action as well would register them twice in the window, and Qt then treats
        // the press as ambiguous.
        if (!keys.isEmpty()) text += QLatin1Char('\t') + keys.toString(QKeySequence::NativeText);
        QAction* action = menu.addAction(text);
        action->setCheckable(true);
        action->setChecked(zoom == m_viewport.zoom);
        // The zoom is centred on where the menu was opened, not on the entry clicked. frame is
        // held by reference and must outlive the menu.
        QObject::connect(action, &QAction::triggered, this,
                         [this, zoom, &frame, at] { ZoomAt(zoom, frame, at); });
    }
    if (!m_actions.empty()) menu.addSeparator();
    for (const MenuAction& entry : m_actions) {
        QString text = entry.text;
        if (!entry.keys.isEmpty())
            text += QLatin1Char('\t') + entry.keys.toString(QKeySequence::NativeText);
        QObject::connect(menu.addAction(text), &QAction::triggered, this, entry.run);
    }
}

QString QtFrameLink::ReadoutText() const {
    return m_readout ? m_readout->text() : QString();
}

void QtFrameLink::ShowReadout(const QtFrame& frame, QPoint at) {
    if (!m_readout) return;
    QString text;
    const surface::Size picture = PictureSize(frame);
    // The point is not pinned here, unlike for zooming, so the border does not pass for an edge
    // pixel. Without a pixel the text stays empty and clears the label.
    if (const auto pixel =
            view::PixelAt(m_viewport, picture, AreaSize(frame), InArea(frame, at, false))) {
        text = QStringLiteral("x %1 y %2").arg(pixel->x).arg(pixel->y);
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            // Frames whose picture has another size are passed over, as the same coordinates would
            // mean another spot there. Two matching frames read like "x 3 y 5  left 48 32 16
            // right 0 0 0".
            if (!(PictureSize(*m_frames[i]) == picture)) continue;
            if (const auto colour = m_frames[i]->PixelOf(pixel->x, pixel->y))
                text += QStringLiteral("  %1 %2").arg(FrameName(i, m_frames.size()), Rgb(*colour));
        }
    }
    if (text != m_readout->text()) m_readout->setText(text);
}

// Returning true ends the event here; false lets the frame have it as well.
bool QtFrameLink::eventFilter(QObject* watched, QEvent* event) {
    auto* frame = dynamic_cast<QtFrame*>(watched);
    if (!frame || std::find(m_frames.begin(), m_frames.end(), frame) == m_frames.end())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            const QPoint at = wheel->position().toPoint();
            // Fine wheels send parts of a step, so the rest is carried over: three turns of 40
            // make one step, and a single 300 makes two and leaves 60. Each pass reads the level
            // that the previous ZoomAt has set.
            m_wheel += wheel->angleDelta().y();
            for (; m_wheel >= kWheelStep; m_wheel -= kWheelStep)
                ZoomAt(view::StepIn(m_viewport.zoom), *frame, at);
            for (; m_wheel <= -kWheelStep; m_wheel += kWheelStep)
                ZoomAt(view::StepOut(m_viewport.zoom, m_viewport.fit), *frame, at);
            ShowReadout(*frame, at);
            return true;
        }
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            m_dragging = true;
            m_dragFrom = mouse->globalPosition().toPoint();
            // m_dragFrom follows the pointer while m_pressAt stays put, so the release can measure
            // the whole distance.
            m_pressAt = m_dragFrom;
            return true;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The button state is checked besides m_dragging, so that a drag whose release never
            // arrived does not go on panning.
            if (m_dragging && (mouse->buttons() & Qt::LeftButton) && frame->HasPicture()) {
                const QPoint now = mouse->globalPosition().toPoint();
                // Only the way since the last move: pressed at x 100 and moved to 104, then 110,
                // the picture pans by 4, then by 6.
                const QPoint by = now - m_dragFrom;
                m_dragFrom = now;
                SetViewport(
                    view::PanBy(m_viewport, by.x(), by.y(), PictureSize(*frame), AreaSize(*frame)));
            }
            ShowReadout(*frame, mouse->position().toPoint());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !m_dragging) return true;
            m_dragging = false;
            // This is the distance between press and release, not the path, so dragging out and
            // back again counts as a click. 3 across and 4 down make 7. The release after a double
            // click does not get this far, since the double click leaves m_dragging unset.
            const QPoint moved = mouse->globalPosition().toPoint() - m_pressAt;
            if (m_onClick && moved.manhattanLength() < QApplication::startDragDistance())
                m_onClick(*frame);
            return true;
        }
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            const QPoint at = mouse->position().toPoint();
            // Switches between 1:1 and the fit last remembered in the viewport.
            ZoomAt(view::IsFit(m_viewport.zoom) ? view::Zoom::k1 : m_viewport.fit, *frame, at);
            ShowReadout(*frame, at);
            return true;
        }
        case QEvent::Leave:
            if (m_readout && !m_readout->text().isEmpty()) m_readout->clear();
            return false;
        case QEvent::ContextMenu: {
            auto* request = static_cast<QContextMenuEvent*>(event);
            QMenu menu(frame);
            if (m_addCommands) {
                m_addCommands(menu);
                menu.addSeparator();
            }
            AddZoomActions(menu, *frame, request->pos());
            // exec returns once the menu has closed, so the menu can live on the stack. It wants
            // screen coordinates, while the zoom entries above take the frame's own.
            menu.exec(request->globalPos());
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace ui::qt
