// A frame control on Qt: a black outline over a buffer that every draw writes into and every
// repaint shows, so a repaint never needs a display to have something to show.
//
// A linked frame also keeps a copy of the picture its last stretch drew, so the link can draw it
// again at another zoom or position without a display.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "surface/DrawingSurface.h"
#include "surface/PackedPicture.h"

namespace platform::qt {

class QtFrameLink;

class QtFrame final : public QWidget, public DrawingSurface {
public:
    explicit QtFrame(QWidget* parent);

    // What the frame holds, without the outline.
    const QImage& Image() const { return m_image; }

    // Null: every stretch is drawn as told and nothing is kept.
    void SetLink(QtFrameLink* link) { m_link = link; }
    // The picture of the last stretch (or KeepPicture) and the area it was drawn into; none once
    // a draw has covered that area with something else. Picture() is null for a packed one.
    bool HasPicture() const { return m_kept.has_value(); }
    Size PictureSize() const { return m_kept ? Size{m_kept->width, m_kept->height} : Size{}; }
    const BottomUpPicture* Picture() const {
        return m_kept && !m_kept->packed ? &m_kept->rows : nullptr;
    }
    Rect PictureArea() const { return m_kept ? m_kept->area : Rect{}; }
    // The bytes the kept picture's pixels take.
    std::size_t PictureBytes() const;
    // The kept picture's pixel (top-down coordinates) as 0xFFRRGGBB.
    std::optional<Pixel> PixelOf(std::int32_t x, std::int32_t y) const;
    // Draws the kept picture again through the link's viewport.
    void Redraw();
    // As a stretch of the whole picture into destination, kept in the packed form it comes in.
    void KeepPicture(const Rect& destination, PackedPicture picture);

    Rect GetClientRect() const override { return {0, 0, width(), height()}; }
    void StretchPicture(const Rect& destination, const Rect& source,
                        const BottomUpPicture& picture) override;
    void FillBackground(const Rect& area) override;
    void DrawNote(const Rect& area, std::string_view text) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Kept {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::vector<std::uint8_t> bytes;
        BottomUpPicture rows;                 // over bytes, unless packed
        std::optional<PackedPicture> packed;  // instead of bytes
        Rect area;
    };

    // Keeps the buffer the size of the frame; what it held stays in place.
    void FitBuffer();
    PixelView BufferView();
    void Keep(Kept kept);
    // Forgets the kept picture when a draw covers part of its area.
    void Cover(const Rect& area);
    void PaintZoomLabel(class QPainter& painter);

    QImage m_image;
    QtFrameLink* m_link = nullptr;
    std::optional<Kept> m_kept;
};

}  // namespace platform::qt
