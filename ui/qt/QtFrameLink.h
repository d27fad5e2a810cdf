// The frames of a dialog, linked: one zoom and position for all of them, the mouse and keys that
// change it, and a status line that reads out the pixel under the pointer in every frame.
//
// Zooming and panning only redraw the pictures the frames keep: they never start a display, and
// a new display keeps the zoom and the position.
//
// Mouse over a frame: the wheel zooms about the pointed pixel, a drag pans, a double-click goes
// from a fit to 1:1 at the pointed pixel and from any other level back to the fit, and the
// context menu lists the window's commands, then the levels, then the entries a program adds; a
// click may do what the program says. Keys anywhere in the window: Ctrl+0 fit, Ctrl+9 fit keeping
// the shape, Ctrl+Alt+9 the same smooth, Ctrl+1, 2, 3, 4, 6, 8 those levels, Ctrl++ (or Ctrl+=) and
// Ctrl+- a step in and out about the frames' centre.
#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "view/Viewport.h"

class QLabel;
class QMenu;
class QWidget;

namespace ui::qt {

class QtFrame;

class QtFrameLink final : public QObject {
public:
    // frames from left to right; the readout line is the status label under them.
    QtFrameLink(QWidget* window, std::vector<QtFrame*> frames, QLabel* readout);

    const view::Viewport& Viewport() const { return m_viewport; }
    // Sets the zoom and position of every frame and redraws them.
    void SetViewport(const view::Viewport& viewport);
    // The picture pixel at the centre of the frames, if they show one.
    std::optional<view::Point> CentrePixel() const;

    // Called after the level has changed, by whatever means.
    void SetZoomObserver(std::function<void(view::Zoom)> observer) {
        m_onZoom = std::move(observer);
    }
    // The keys of a level in the whole window, or none.
    static QKeySequence ZoomKeys(view::Zoom zoom);

    // A click (press and release without a drag) on a frame calls this.
    void SetClickHandler(std::function<void(QtFrame&)> handler) { m_onClick = std::move(handler); }
    // An entry of the frames' context menu after the levels, and its key in the whole window.
    void AddMenuAction(const QString& text, const QKeySequence& keys, std::function<void()> run);

    // Called by a frame that has just kept a new picture, before it draws it.
    void PictureChanged(QtFrame& frame);

    // Zoom about a point of a frame (widget coordinates), or about the centre of the frames.
    void ZoomAt(view::Zoom zoom, const QtFrame& frame, QPoint at);
    void ZoomAtCentre(view::Zoom zoom);
    // The menu entries of the levels, the current one checked, zooming about at in frame.
    void AddZoomActions(QMenu& menu, const QtFrame& frame, QPoint at);
    // What the window adds at the top of the frames' context menu.
    void SetMenuCommands(std::function<void(QMenu&)> add) { m_addCommands = std::move(add); }
    // The readout for the pointer at a point of frame (widget coordinates).
    void ShowReadout(const QtFrame& frame, QPoint at);
    QString ReadoutText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddShortcuts(QWidget* window);
    // The first frame with a picture, or null.
    const QtFrame* PictureFrame() const;

    struct MenuAction {
        QString text;
        QKeySequence keys;
        std::function<void()> run;
    };

    QWidget* m_window;
    std::vector<QtFrame*> m_frames;
    std::vector<MenuAction> m_actions;
    std::function<void(QtFrame&)> m_onClick;
    QPoint m_pressAt;  // where the left button went down, for telling a click from a drag
    QLabel* m_readout;
    view::Viewport m_viewport;
    bool m_dragging = false;
    QPoint m_dragFrom;
    int m_wheel = 0;  // eighths of a degree not yet turned into steps
    std::function<void(QMenu&)> m_addCommands;
    std::function<void(view::Zoom)> m_onZoom;
};

}  // namespace ui::qt
