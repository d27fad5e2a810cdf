// The frame's buffer is the only place our pixels become a QImage.
#include "ui/qt/QtFrame.h"

#include <QPainter>
#include <cstring>

#include "ui/qt/QtFrameLink.h"
#include "ui/qt/QtText.h"
#include "view/DrawViewport.h"

namespace ui::qt {
namespace {

QRect ToQRect(const surface::Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

// The sums are made in 64 bits because x + width can pass the 32-bit limit: x 2147483647 with
// width 1 gives 2147483648 and is refused, where a 32-bit sum would overflow. Empty and negative
// rectangles are refused too, so StretchPicture can size and copy its rows from an accepted
// source.
bool Inside(const surface::Rect& source, const surface::BottomUpPicture& picture) {
    return source.x >= 0 && source.y >= 0 && source.width > 0 && source.height > 0 &&
           std::int64_t{source.x} + source.width <= picture.width &&
           std::int64_t{source.y} + source.height <= picture.height;
}

}  // namespace

QtFrame::QtFrame(QWidget* parent) : QWidget(parent) {
    // The frame paints every pixel itself; its updates then never repaint the dialog beneath,
    // which would start a display.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Each draw and each paint comes through here first, so a resize takes effect at the next of them.
// What was drawn stays at the top left, a smaller frame cuts it off, and newly gained room shows
// the window colour.
void QtFrame::FitBuffer() {
    if (m_image.size() == size()) return;
    QImage image(size(), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    // The painter is a temporary, so it has finished with image before the move below.
    if (!m_image.isNull()) QPainter(&image).drawImage(0, 0, m_image);
    m_image = std::move(image);
}

surface::PixelView QtFrame::BufferView() {
    FitBuffer();
    // The view's stride counts pixels, not bytes, hence the division. The pointer holds until
    // FitBuffer replaces the image, so take a new view for each draw.
    return {reinterpret_cast<surface::Pixel*>(m_image.bits()), m_image.width(), m_image.height(),
            m_image.bytesPerLine() / static_cast<qsizetype>(sizeof(surface::Pixel))};
}

// One shared pixel is enough to drop the whole picture; otherwise the next Redraw would paint it
// over what was just drawn. Edges that merely touch do not count: a kept area 100 wide at x 0
// survives a draw that starts at x 100.
void QtFrame::Cover(const surface::Rect& area) {
    if (!m_kept) return;
    const QRect kept = ToQRect(m_kept->area);
    if (kept.intersects(ToQRect(area))) m_kept.reset();
}

std::size_t QtFrame::PictureBytes() const {
    if (!m_kept) return 0;
    return m_kept->packed ? m_kept->packed->bytes.size() : m_kept->bytes.size();
}

std::optional<surface::Pixel> QtFrame::PixelOf(std::int32_t x, std::int32_t y) const {
    if (!m_kept || x < 0 || y < 0 || x >= m_kept->width || y >= m_kept->height) return std::nullopt;
    const surface::BottomUpPicture& rows = m_kept->rows;
    std::vector<std::uint8_t> scratch;
    const std::uint8_t* p = nullptr;
    if (m_kept->packed) {
        scratch.resize(3 * static_cast<std::size_t>(m_kept->width));
        // The offset is counted from the start of the line even though one pixel is asked for, so
        // scratch has room for a full row.
        p = m_kept->packed->Line(y, x, x + 1, scratch.data()) + 3 * static_cast<std::size_t>(x);
    } else {
        // Rows are stored bottom-up: in a picture 10 high, y 0 is stored row 9 and y 9 is stored
        // row 0.
        p = rows.bits + static_cast<std::size_t>(rows.height - 1 - y) * rows.stride +
            3 * static_cast<std::size_t>(x);
    }
    // The bytes lie blue, green, red: 0x10 0x20 0x30 becomes 0xFF302010.
    return 0xFF000000u | (surface::Pixel{p[2]} << 16) | (surface::Pixel{p[1]} << 8) |
           surface::Pixel{p[0]};
}

void QtFrame::StretchPicture(const surface::Rect& destination, const surface::Rect& source,
                             const surface::BottomUpPicture& picture) {
    // Without a link nobody would ask for a redraw, and a source that reaches outside the picture
    // cannot be copied row by row, so both are drawn straight into the buffer.
    if (!m_link || !Inside(source, picture)) {
        Cover(destination);
        surface::StretchNearest(picture, source, destination, BufferView());
        update();
        return;
    }
    // Only the source rectangle is kept: stretched whole, it draws what the stretch asked for.
    Kept kept;
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(source.width);
    kept.bytes.resize(rowBytes * static_cast<std::size_t>(source.height));
    for (std::int32_t row = 0; row < source.height; ++row)
        std::memcpy(kept.bytes.data() + static_cast<std::size_t>(row) * rowBytes,
                    picture.bits + static_cast<std::size_t>(source.y + row) * picture.stride +
                        3 * static_cast<std::size_t>(source.x),
                    rowBytes);
    // rows points into the heap block of kept.bytes. Moving a Kept takes that block along and the
    // pointer stays good; a copy would still point at the original's bytes, so pass it on by move.
    kept.rows = {kept.bytes.data(), source.width, source.height, rowBytes};
    kept.width = source.width;
    kept.height = source.height;
    kept.area = destination;
    Keep(std::move(kept));
}

void QtFrame::KeepPicture(const surface::Rect& destination, surface::PackedPicture picture) {
    KeepPicture(destination, std::make_shared<const surface::PackedPicture>(std::move(picture)));
}

void QtFrame::KeepPicture(const surface::Rect& destination,
                          std::shared_ptr<const surface::PackedPicture> picture) {
    Kept kept;
    // The size is read before the pointer is moved from two lines down. The picture must not be
    // null.
    kept.width = picture->width;
    kept.height = picture->height;
    kept.packed = std::move(picture);
    kept.area = destination;
    if (!m_link || kept.width <= 0 || kept.height <= 0) {
        Cover(destination);
        view::DrawViewport(*kept.packed, {}, destination, BufferView(),
                           palette().color(QPalette::Window).rgb());
        update();
        return;
    }
    Keep(std::move(kept));
}

// Callers have checked m_link. The picture is stored first because PictureChanged reads its size
// and area from this frame to limit the viewport; it redraws the other frames and leaves this one
// to the Redraw here.
void QtFrame::Keep(Kept kept) {
    m_kept = std::move(kept);
    m_link->PictureChanged(*this);
    Redraw();
}

void QtFrame::Redraw() {
    if (!m_kept || !m_link) return;
    const surface::Pixel background = palette().color(QPalette::Window).rgb();
    if (m_kept->packed)
        view::DrawViewport(*m_kept->packed, m_link->Viewport(), m_kept->area, BufferView(),
                           background);
    else
        view::DrawViewport(m_kept->rows, m_link->Viewport(), m_kept->area, BufferView(),
                           background);
    update();
}

void QtFrame::FillBackground(const surface::Rect& area) {
    FitBuffer();
    Cover(area);
    QPainter(&m_image).fillRect(ToQRect(area), palette().color(QPalette::Window));
    update();
}

void QtFrame::DrawNote(const surface::Rect& area, std::string_view text) {
    FitBuffer();
    Cover(area);
    // The painter is opened after FitBuffer, which may replace the image it paints on.
    QPainter painter(&m_image);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(ToQRect(area).adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
                     ToQString(text));
    update();
}

void QtFrame::PaintZoomLabel(QPainter& painter) {
    if (!m_link || !m_kept || m_link->Viewport().zoom == view::Zoom::kFit) return;
    // In the corner, over the picture only while painted: the buffer keeps every pixel.
    const QString text = ToQString(view::ZoomName(m_link->Viewport().zoom));
    const QFontMetrics metrics(font());
    const QRect area = ToQRect(m_kept->area);
    // A text 30 wide and 14 high gets a box of 38 by 16, which leaves 4 pixels on either side.
    QRect box(0, 0, metrics.horizontalAdvance(text) + 8, metrics.height() + 2);
    box.moveTopRight(area.topRight() + QPoint(-2, 2));
    painter.fillRect(box, QColor(255, 255, 224, 224));
    painter.setPen(Qt::black);
    // A one-pixel pen draws one column and one row beyond the rectangle's size, so it is shrunk by
    // one to keep the outline on the box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.drawText(box, Qt::AlignCenter, text);
}

void QtFrame::paintEvent(QPaintEvent*) {
    // The widget is declared opaque, so the buffer must cover its present size before it is shown.
    // The label and the outline go on the widget afterwards and never enter the buffer.
    FitBuffer();
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
    PaintZoomLabel(painter);
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace ui::qt
