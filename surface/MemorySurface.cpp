// The in-memory drawing surface.
#include "surface/MemorySurface.h"

#include <algorithm>

namespace surface {

// m_pixels is sized from m_size rather than from the argument, so m_size has to stay declared
// before it. A negative side counts as 0: 4 × -3 becomes 4 × 0 and holds no pixel.
MemorySurface::MemorySurface(Size size)
    : m_size{std::max(size.width, 0), std::max(size.height, 0)},
      m_pixels(static_cast<std::size_t>(m_size.width) * static_cast<std::size_t>(m_size.height),
               kUnpainted) {}

PixelView MemorySurface::View() {
    return {m_pixels.data(), m_size.width, m_size.height, m_size.width};
}

void MemorySurface::StretchPicture(const Rect& destination, const Rect& source,
                                   const BottomUpPicture& picture) {
    StretchNearest(picture, source, destination, View());
    m_note.clear();
}

void MemorySurface::FillBackground(const Rect& area) {
    const auto [left, top, right, bottom] = ClipTo(area, m_size.width, m_size.height);
    // An area wholly outside gives empty bounds and the loops write nothing; x -2 with width 5 on
    // a surface 4 wide fills columns 0 to 2.
    for (std::int64_t y = top; y < bottom; ++y)
        for (std::int64_t x = left; x < right; ++x)
            m_pixels[static_cast<std::size_t>(y * m_size.width + x)] = kBackground;
    m_note.clear();
}

void MemorySurface::DrawNote(const Rect&, std::string_view text) {
    m_note = text;
}

Pixel MemorySurface::At(std::int32_t x, std::int32_t y) const {
    // The caller keeps x and y inside: an x equal to the width would land on the first pixel of
    // the next row.
    return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_size.width) +
                    static_cast<std::size_t>(x)];
}

std::vector<Pixel> MemorySurface::Pixels(const Rect& area) const {
    std::vector<Pixel> result;
    for (std::int32_t y = area.y; y < area.y + area.height; ++y)
        for (std::int32_t x = area.x; x < area.x + area.width; ++x) result.push_back(At(x, y));
    return result;
}

}  // namespace surface
