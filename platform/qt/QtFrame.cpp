// The frame's buffer is the only place our pixels become a QImage.
#include "platform/qt/QtFrame.h"

#include <QPainter>

#include "platform/qt/QtText.h"

namespace platform::qt {
namespace {

QRect ToQRect(const Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

}  // namespace

QtFrame::QtFrame(QWidget* parent) : QWidget(parent) {
    // The frame paints every pixel itself; its updates then never repaint the dialog beneath,
    // which would start a display.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void QtFrame::FitBuffer() {
    // Every draw and paint calls this first, so a resize takes effect at the next of them; at an
    // unchanged size the buffer is kept as it is.
    if (m_image.size() == size()) return;
    QImage image(size(), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    // The old picture is drawn at the top left: a larger frame shows window colour to its right
    // and below, a smaller one cuts it off. The unnamed painter ends with this statement, before
    // the image it paints on is moved.
    if (!m_image.isNull()) QPainter(&image).drawImage(0, 0, m_image);
    m_image = std::move(image);
}

void QtFrame::StretchPicture(const Rect& destination, const Rect& source,
                             const BottomUpPicture& picture) {
    FitBuffer();
    // Taken after FitBuffer, which may replace m_image and its memory. The stride is counted in
    // pixels, not bytes.
    const PixelView view{reinterpret_cast<Pixel*>(m_image.bits()), m_image.width(),
                         m_image.height(),
                         m_image.bytesPerLine() / static_cast<qsizetype>(sizeof(Pixel))};
    StretchNearest(picture, source, destination, view);
    update();
}

void QtFrame::FillBackground(const Rect& area) {
    FitBuffer();
    QPainter(&m_image).fillRect(ToQRect(area), palette().color(QPalette::Window));
    update();
}

void QtFrame::DrawNote(const Rect& area, std::string_view text) {
    FitBuffer();
    QPainter painter(&m_image);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    // A margin of 4 on each side: a 100 × 40 area leaves 92 × 32 for the text.
    painter.drawText(ToQRect(area).adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
                     ToQString(text));
    update();
}

void QtFrame::paintEvent(QPaintEvent*) {
    FitBuffer();
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
    painter.setPen(Qt::black);
    // Drawn on the widget, never into m_image. A one-pixel outline reaches one pixel past the
    // rectangle's width and height, so a 100 × 50 frame needs a 99 × 49 rectangle to show its
    // right and bottom edges.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace platform::qt
