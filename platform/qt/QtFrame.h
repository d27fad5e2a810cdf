// A frame control on Qt: a black outline over a buffer that every draw writes into and every
// repaint shows, so a repaint never needs a display to have something to show.
#pragma once

#include <QImage>
#include <QWidget>

#include "platform/DrawingSurface.h"

namespace platform::qt {

class QtFrame final : public QWidget, public DrawingSurface {
public:
    explicit QtFrame(QWidget* parent);

    // What the frame holds, without the outline.
    const QImage& Image() const { return m_image; }

    Rect GetClientRect() const override { return {0, 0, width(), height()}; }
    void StretchPicture(const Rect& destination, const Rect& source,
                        const BottomUpPicture& picture) override;
    void FillBackground(const Rect& area) override;
    void DrawNote(const Rect& area, std::string_view text) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Keeps the buffer the size of the frame; what it held stays in place.
    void FitBuffer();

    QImage m_image;
};

}  // namespace platform::qt
