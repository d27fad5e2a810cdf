// A frame control on Qt: a black outline over a buffer that every draw writes into and every
// repaint shows, so a repaint never needs a display to have something to show.
//
// A linked frame also keeps a copy of the picture its last stretch drew, so the link can draw it
// again at another zoom or position without a display.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "surface/DrawingSurface.h"
#include "surface/PackedPicture.h"

namespace ui::qt {

class QtFrameLink;

class QtFrame final : public QWidget, public surface::DrawingSurface {
public:
    explicit QtFrame(QWidget* parent);

    // What the frame holds, without the outline.
    const QImage& Image() const { return m_image; }

    // Null: every stretch is drawn as told and nothing is kept.
    void SetLink(QtFrameLink* link) { m_link = link; }
    // The picture of the last stretch (or KeepPicture) and the area it was drawn into; none once
    // a draw has covered that area with something else. Picture() is null for a packed one.
    bool HasPicture() const { return m_kept.has_value(); }
    surface::Size PictureSize() const {
        return m_kept ? surface::Size{m_kept->width, m_kept->height} : surface::Size{};
    }
    const surface::BottomUpPicture* Picture() const {
        return m_kept && !m_kept->packed ? &m_kept->rows : nullptr;
    }
    surface::Rect PictureArea() const { return m_kept ? m_kept->area : surface::Rect{}; }
    // The bytes the kept picture's pixels take.
    std::size_t PictureBytes() const;
    // The kept picture's pixel (top-down coordinates) as 0xFFRRGGBB.
    std::optional<surface::Pixel> PixelOf(std::int32_t x, std::int32_t y) const;
    // Draws the kept picture again through the link's viewport.
    void Redraw();
    // As a stretch of the whole picture into destination, kept in the packed form it comes in;
    // shared, it is held once however many keep it.
    void KeepPicture(const surface::Rect& destination, surface::PackedPicture picture);
    void KeepPicture(const surface::Rect& destination,
                     std::shared_ptr<const surface::PackedPicture> picture);

    surface::Rect GetClientRect() const override { return {0, 0, width(), height()}; }
    void StretchPicture(const surface::Rect& destination, const surface::Rect& source,
                        const surface::BottomUpPicture& picture) override;
    void FillBackground(const surface::Rect& area) override;
    void DrawNote(const surface::Rect& area, std::string_view text) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Kept {
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::vector<std::uint8_t> bytes;
        surface::BottomUpPicture rows;                         // over bytes, unless packed
        std::shared_ptr<const surface::PackedPicture> packed;  // instead of bytes
        surface::Rect area;
    };

    // Keeps the buffer the size of the frame; what it held stays in place.
    void FitBuffer();
    surface::PixelView BufferView();
    void Keep(Kept kept);
    // Forgets the kept picture when a draw covers part of its area.
    void Cover(const surface::Rect& area);
    void PaintZoomLabel(class QPainter& painter);

    QImage m_image;
    QtFrameLink* m_link = nullptr;
    std::optional<Kept> m_kept;
};

}  // namespace ui::qt
