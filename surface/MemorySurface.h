// A drawing surface held in memory, for tests: every drawn pixel and note can be read back.
#pragma once

#include <string>
#include <vector>

#include "surface/DrawingSurface.h"

namespace surface {

class MemorySurface final : public DrawingSurface {
public:
    static constexpr Pixel kBackground = 0xFFF0F0F0u;
    // A pixel no draw produces, so untouched areas show.
    static constexpr Pixel kUnpainted = 0x00ABCDEFu;

    explicit MemorySurface(Size size = {});

    Rect GetClientRect() const override { return {0, 0, m_size.width, m_size.height}; }
    void StretchPicture(const Rect& destination, const Rect& source,
                        const BottomUpPicture& picture) override;
    void FillBackground(const Rect& area) override;
    void DrawNote(const Rect& area, std::string_view text) override;

    Pixel At(std::int32_t x, std::int32_t y) const;
    // The pixels of a rectangle inside the surface, row by row.
    std::vector<Pixel> Pixels(const Rect& area) const;
    // The note drawn last, cleared when a picture is drawn.
    const std::string& Note() const { return m_note; }
    PixelView View();

private:
    Size m_size;
    std::vector<Pixel> m_pixels;
    std::string m_note;
};

}  // namespace surface
