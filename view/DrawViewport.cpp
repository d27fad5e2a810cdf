// The three ways a frame draws: the shared stretch, the box mean and the blocks.
#include "view/DrawViewport.h"

#include <cstddef>
#include <vector>

#include "surface/StretchLines.h"

namespace view {
namespace {

using surface::BottomUpPicture;
using surface::Pixel;
using surface::PixelView;
using surface::Rect;

// Draws a picture into a target by one of three paths, chosen by the zoom level. DrawViewport
// wraps the picture in a line reader, StoredLines or PackedLines, so the templates below serve
// both kinds. Draw then rejects empty sizes, paints any letterbox, and hands over to the nearest
// stretch, to DrawSmooth or to DrawBlocks. The readers count lines from the top, and FloorDiv
// rounds down, so that enlarged position -1 at a block of 4 falls in column -1 and not in column
// 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// A picture's lines as the draws read them: line y counted from the top, blue, green, red a
// pixel, valid from pixel from up to to.
struct StoredLines {
    // Held by reference: the picture must outlive the reader, which lasts for one draw.
    const BottomUpPicture& picture;
    std::int32_t Width() const { return picture.width; }
    std::int32_t Height() const { return picture.height; }
    const std::uint8_t* operator()(std::int64_t y, std::int64_t, std::int64_t) const {
        return picture.bits + static_cast<std::size_t>(picture.height - 1 - y) * picture.stride;
    }
};

// The reader for a packed picture. It hands scratch to Line as the buffer for one line, so a
// returned pointer should be used up before the next line is asked for.
struct PackedLines {
    const surface::PackedPicture& picture;
    // Must stay declared after picture, whose width sets its size.
    std::vector<std::uint8_t> scratch = std::vector<std::uint8_t>(3 * std::size_t(picture.width));
    std::int32_t Width() const { return picture.width; }
    std::int32_t Height() const { return picture.height; }
    const std::uint8_t* operator()(std::int64_t y, std::int64_t from, std::int64_t to) {
        return picture.Line(y, from, to, scratch.data());
    }
};

Pixel ToPixel(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// The picture pixels one screen pixel covers along one axis, with the length each covers in
// units of 1/screen of a picture pixel: screen pixel i spans [i length, (i + 1) length) and
// picture pixel j spans [j screen, (j + 1) screen). The weights of one screen pixel add up to
// length.
struct Cover {
    std::int64_t first = 0;
    std::vector<std::int64_t> weights;
};

// Works in whole numbers, so nothing is lost to rounding. With length 5 and screen 2, pixel 0
// spans [0, 5) and gets weights 2, 2, 1 from picture pixel 0 on; pixel 1 spans [5, 10) and gets 1,
// 2, 2 from pixel 2 on. Picture pixel 2 is thus shared between them.
Cover CoverOf(std::int64_t i, std::int64_t length, std::int64_t screen) {
    const std::int64_t begin = i * length, end = (i + 1) * length;
    Cover cover{begin / screen, {}};
    for (std::int64_t j = cover.first; j * screen < end; ++j)
        cover.weights.push_back(std::min(end, (j + 1) * screen) - std::max(begin, j * screen));
    return cover;
}

// Needs a clip that is not empty and lies within destination, since columns.front() and back() are
// read unchecked. The column covers are worked out once and used again for every row.
template <typename Lines>
void DrawSmooth(Lines& lines, const Rect& destination, const PixelView& target,
                const surface::Span2D& clip) {
    const std::int64_t w = destination.width, h = destination.height;
    std::vector<Cover> columns;
    for (std::int64_t x = clip.left; x < clip.right; ++x)
        columns.push_back(CoverOf(x - destination.x, lines.Width(), w));
    // Each screen pixel's weights add up to width x height; with at most 255 per channel and
    // pictures that fit in memory the sums stay far inside 64 bits.
    const std::uint64_t total = std::uint64_t(lines.Width()) * std::uint64_t(lines.Height());
    // Only the picture columns under the clip are asked of each line.
    const std::int64_t first = columns.front().first;
    const std::int64_t end = columns.back().first + std::int64_t(columns.back().weights.size());
    std::vector<std::uint64_t> sums(columns.size() * 3);
    for (std::int64_t y = clip.top; y < clip.bottom; ++y) {
        const Cover rows = CoverOf(y - destination.y, lines.Height(), h);
        std::fill(sums.begin(), sums.end(), 0);
        for (std::size_t r = 0; r < rows.weights.size(); ++r) {
            const std::uint8_t* line = lines(rows.first + std::int64_t(r), first, end);
            const auto rowWeight = std::uint64_t(rows.weights[r]);
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const Cover& column = columns[c];
                // The line pointer stands for pixel 0 even when only part of the line is valid, so
                // the index is the full column number.
                const std::uint8_t* p = line + 3 * column.first;
                std::uint64_t b = 0, g = 0, red = 0;
                for (const std::int64_t weight : column.weights) {
                    b += std::uint64_t(weight) * p[0];
                    g += std::uint64_t(weight) * p[1];
                    red += std::uint64_t(weight) * p[2];
                    p += 3;
                }
                // The area weight is the row weight times the column weight, so each line is
                // summed across first and scaled once.
                sums[3 * c] += rowWeight * b;
                sums[3 * c + 1] += rowWeight * g;
                sums[3 * c + 2] += rowWeight * red;
            }
        }
        Pixel* out = target.pixels + y * target.stride + clip.left;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const auto mean = [&](std::size_t channel) {
                // Adding half the divisor rounds to nearest: a sum of 10 over a total of 4 gives
                // (10 + 2) / 4 = 3.
                return static_cast<std::uint32_t>((sums[3 * c + channel] + total / 2) / total);
            };
            // The sums are in the picture's order of blue, green, red, while ToPixel takes red
            // first.
            out[c] = ToPixel(mean(2), mean(1), mean(0));
        }
    }
}

template <typename Lines>
void DrawBlocks(Lines& lines, const Viewport& viewport, const Rect& destination,
                const PixelView& target, const surface::Span2D& clip, Pixel background) {
    const int block = BlockSize(viewport.zoom);
    for (std::int64_t y = clip.top; y < clip.bottom; ++y) {
        Pixel* out = target.pixels + y * target.stride;
        const std::int64_t row = FloorDiv(viewport.top + (y - destination.y), block);
        // Rows above or below the picture have no line to read, so they are filled before lines is
        // called.
        if (row < 0 || row >= lines.Height()) {
            std::fill(out + clip.left, out + clip.right, background);
            continue;
        }
        const std::int64_t enlarged = viewport.left + (clip.left - destination.x);
        std::int64_t column = FloorDiv(enlarged, block);
        const std::int64_t last = FloorDiv(viewport.left + (clip.right - 1 - destination.x), block);
        // Limits the request to columns that exist; last is inclusive, hence the + 1.
        const std::uint8_t* line = lines(row, std::max<std::int64_t>(column, 0),
                                         std::min<std::int64_t>(last + 1, lines.Width()));
        // The clip may begin inside a block. With a block of 4 and enlarged 6, column is 1 and 2
        // screen pixels of it remain; with enlarged -1, column is -1 and 1 remains.
        std::int64_t left = block - (enlarged - column * block);  // of the current block
        for (std::int64_t x = clip.left; x < clip.right; ++x) {
            if (column < 0 || column >= lines.Width()) {
                out[x] = background;
            } else {
                const std::uint8_t* p = line + 3 * column;
                out[x] = ToPixel(p[2], p[1], p[0]);
            }
            // Counting down replaces a division for each screen pixel.
            if (--left == 0) {
                ++column;
                left = block;
            }
        }
    }
}

// Takes the reader by value because reading a packed line writes to the reader's scratch buffer.
template <typename Lines>
void Draw(Lines lines, const Viewport& viewport, const Rect& destination, const PixelView& target,
          Pixel background) {
    const std::int32_t width = lines.Width(), height = lines.Height();
    if (width <= 0 || height <= 0 || destination.width <= 0 || destination.height <= 0) return;
    const auto stretch = [&](const Rect& into) {
        surface::StretchLines(width, height, {0, 0, width, height}, into, target,
                              [&](std::int64_t row, std::int64_t from, std::int64_t to) {
                                  // StretchLines numbers rows from the bottom and the readers from
                                  // the top, so the row is flipped here.
                                  return lines(height - 1 - row, from, to);
                              });
    };
    // The plain fit fills the whole destination, so it needs neither a fit area nor a background.
    if (viewport.zoom == Zoom::kFit) return stretch(destination);
    const surface::Span2D clip = surface::ClipTo(destination, target.width, target.height);
    if (clip.right <= clip.left || clip.bottom <= clip.top) return;
    if (!IsFit(viewport.zoom))
        return DrawBlocks(lines, viewport, destination, target, clip, background);
    Rect fit = FitArea(viewport.zoom, {width, height}, {destination.width, destination.height});
    // FitArea answers relative to the frame; the shift puts the rectangle into target coordinates.
    fit.x += destination.x;
    fit.y += destination.y;
    if (KeepsShape(viewport.zoom)) {
        // The letterbox: background around the picture's own rectangle.
        for (std::int64_t y = clip.top; y < clip.bottom; ++y) {
            Pixel* out = target.pixels + y * target.stride;
            // Widened to 64 bits so that the sum of position and size cannot overflow.
            const bool inRows = y >= fit.y && y < std::int64_t{fit.y} + fit.height;
            for (std::int64_t x = clip.left; x < clip.right; ++x)
                if (!inRows || x < fit.x || x >= std::int64_t{fit.x} + fit.width)
                    out[x] = background;
        }
    }
    if (!IsSmooth(viewport.zoom)) return stretch(fit);
    // Clipped again, because the letterboxed picture can lie wholly off the target even when the
    // destination does not, and DrawSmooth needs at least one column.
    const surface::Span2D inner = surface::ClipTo(fit, target.width, target.height);
    if (inner.right <= inner.left || inner.bottom <= inner.top) return;
    DrawSmooth(lines, fit, target, inner);
}

}  // namespace

void DrawViewport(const BottomUpPicture& picture, const Viewport& viewport, const Rect& destination,
                  const PixelView& target, Pixel background) {
    Draw(StoredLines{picture}, viewport, destination, target, background);
}

void DrawViewport(const surface::PackedPicture& picture, const Viewport& viewport,
                  const Rect& destination, const PixelView& target, Pixel background) {
    Draw(PackedLines{picture}, viewport, destination, target, background);
}

}  // namespace view
