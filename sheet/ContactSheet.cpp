// The layout of the contact sheet, the zoomed tiles and the captions.
#include "sheet/ContactSheet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>

#include "quality/Reference.h"

namespace sheet {
namespace {

// Composes one image from equal crops of several pictures. ComposeSheet checks its arguments,
// builds and measures all captions, derives one cell size that fits every entry, and only then
// allocates the image and fills it cell by cell with the zoomed tile, the caption and, where there
// is one, the tone plot. The caption lines are made once and used for both measuring and drawing,
// so the two agree. Sizes are computed in 64 bits and narrowed only after the pixel limit has been
// checked. A refusal returns a message and an empty sheet.
constexpr std::int32_t kMargin = 8;   // around the grid
constexpr std::int32_t kGap = 8;      // between cells
constexpr std::int32_t kPadding = 4;  // around the caption text
constexpr std::uint8_t kBackground = 255;
constexpr std::uint8_t kInk[3] = {32, 32, 32};

std::string Size(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

// Writes the form ParseCrop reads, for example 256x256+92+79.
std::string CropText(const Rect& r) {
    return Size(r.width, r.height) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y);
}

// Infinity is spelled here so that it reads the same whatever the format, without the plus sign
// "%+.2f" would add. The format must take exactly one double.
std::string Fixed(double value, const char* format) {
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Reads one unsigned decimal number at the front of text and moves past it.
bool TakeNumber(std::string_view& text, std::int32_t& value) {
    // from_chars would accept a minus sign for a signed type, so the first character has to be a
    // digit.
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for 32 bits ends here, and text is left where it was.
    if (ec != std::errc()) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

bool TakeChar(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

// Does no bounds check: x and y must lie on the sheet.
void Paint(Sheet& sheet, std::int32_t x, std::int32_t y, const std::uint8_t (&colour)[3]) {
    std::uint8_t* p = sheet.work.data() + 3 * (static_cast<std::size_t>(y) * sheet.width + x);
    for (int c = 0; c < 3; ++c) p[c] = colour[c];
}

// A frame, the zero line, and the curve of mean output less input, each level joined to the
// next by a vertical run so that a jump stays visible.
void DrawTonePlot(Sheet& sheet, const Rect& frame, const quality::ToneResponse& tone) {
    constexpr std::uint8_t kFrame[3] = {160, 160, 160}, kZero[3] = {210, 210, 210};
    constexpr std::uint8_t kCurve[3] = {200, 60, 20};  // blue, green, red: a dark blue
    const std::int32_t inner = frame.height - 2;
    // Maps a deviation to a row, positive ones upwards. With 62 inner rows, +10 gives frame.y + 1,
    // 0 gives frame.y + 32 (30.5 rounds to 31) and -10 gives frame.y + 62. Larger deviations are
    // clamped, so the curve flattens at the edge and stays inside the frame.
    const auto rowOf = [&](double deviation) {
        const double t = std::clamp(deviation, -kTonePlotRange, kTonePlotRange) / kTonePlotRange;
        return frame.y + 1 +
               static_cast<std::int32_t>(std::lround((1 - t) / 2 * static_cast<double>(inner - 1)));
    };
    for (std::int32_t x = frame.x; x < frame.x + frame.width; ++x) {
        Paint(sheet, x, frame.y, kFrame);
        Paint(sheet, x, frame.y + frame.height - 1, kFrame);
        Paint(sheet, x, rowOf(0), kZero);
    }
    // The sides come after the zero line to cover its two ends; the curve comes last and lies over
    // both.
    for (std::int32_t y = frame.y; y < frame.y + frame.height; ++y) {
        Paint(sheet, frame.x, y, kFrame);
        Paint(sheet, frame.x + frame.width - 1, y, kFrame);
    }
    const std::int32_t span = frame.width - 2;
    // -1 means no column has been drawn yet; real rows are never negative.
    std::int32_t last = -1;
    for (std::int32_t x = 0; x < span; ++x) {
        // Spreads levels 0 to 255 over the columns, and a single column shows level 0 to avoid
        // dividing by zero. Fewer than 256 columns skip levels: with 128, column 1 shows level 2.
        const int level = span == 1 ? 0 : static_cast<int>(std::lround(255.0 * x / (span - 1)));
        const std::int32_t y = rowOf(tone.mean[static_cast<std::size_t>(level)] - level);
        const std::int32_t from = last < 0 ? y : std::min(last, y), to = std::max(last, y);
        for (std::int32_t r = from; r <= to; ++r) Paint(sheet, frame.x + 1 + x, r, kCurve);
        last = y;
    }
}

}  // namespace

// Each step consumes its part from the front, so the order of the conditions is the grammar, and
// the final empty() rejects trailing text. A size of zero passes here; ComposeSheet refuses it.
std::optional<Rect> ParseCrop(std::string_view text) {
    Rect r;
    if (TakeNumber(text, r.width) && TakeChar(text, 'x') && TakeNumber(text, r.height) &&
        TakeChar(text, '+') && TakeNumber(text, r.x) && TakeChar(text, '+') &&
        TakeNumber(text, r.y) && text.empty())
        return r;
    return std::nullopt;
}

// For 440 x 415 this gives x = 92 and y = 79; the odd row left over falls below the crop. A side
// of 256 or less is taken whole, from 0.
Rect DefaultCrop(std::int32_t width, std::int32_t height) {
    Rect r;
    r.width = std::min(width, 256);
    r.height = std::min(height, 256);
    r.x = (width - r.width) / 2;
    r.y = (height - r.height) / 2;
    return r;
}

std::vector<std::string> CaptionLines(const SheetEntry& entry) {
    std::vector<std::string> lines{entry.caption};
    if (entry.valuesPerChannel > 0)
        lines[0] += ", " + std::to_string(entry.valuesPerChannel) + " levels";
    if (entry.figures) {
        lines.push_back("eye_psnr " + Fixed(entry.figures->eyePsnr, "%.2f") + "  ssim " +
                        Fixed(entry.figures->ssim, "%.4f"));
        lines.push_back("tone " + Fixed(entry.figures->tone, "%+.2f") + "  vs " +
                        std::string(quality::ReferenceName(entry.figures->reference)));
    }
    if (entry.tone) {
        // At level 0 the mean is itself the deviation, so the loop can start at 1.
        double low = entry.tone->mean[0], high = low;
        for (int v = 1; v < quality::kToneLevels; ++v) {
            const double d = entry.tone->mean[static_cast<std::size_t>(v)] - v;
            low = std::min(low, d);
            high = std::max(high, d);
        }
        // The span is not clamped and may exceed the plot. The "+-10" is fixed text and has to
        // follow kTonePlotRange.
        lines.push_back("tone curve " + Fixed(low, "%+.1f") + ".." + Fixed(high, "%+.1f") +
                        " (plot +-10)");
    }
    return lines;
}

SheetResult ComposeSheet(std::int32_t width, std::int32_t height,
                         const std::vector<SheetEntry>& entries, const SheetOptions& options) {
    SheetResult result;
    // An alias, so the font's methods write their messages straight into the result.
    std::string& error = result.error;
    if (width <= 0 || height <= 0) {
        error = "a picture of " + Size(width, height) + " pixels has nothing to show";
        return result;
    }
    if (entries.empty()) {
        error = "a contact sheet needs at least one picture";
        return result;
    }
    for (const SheetEntry& entry : entries)
        if (entry.work == nullptr) {
            error = "the picture of \"" + entry.caption + "\" is missing";
            return result;
        }
    const Rect crop = options.crop.value_or(DefaultCrop(width, height));
    // Subtracting on the right keeps a huge offset from overflowing, as crop.x + crop.width could.
    if (crop.width < 1 || crop.height < 1 || crop.x < 0 || crop.y < 0 ||
        crop.x > width - crop.width || crop.y > height - crop.height) {
        error = "the crop " + CropText(crop) + " does not lie within the " + Size(width, height) +
                " picture";
        return result;
    }
    if (options.zoom < 1 || options.zoom > kMaxZoom) {
        error = "a zoom of " + std::to_string(options.zoom) + " is out of range 1 to " +
                std::to_string(kMaxZoom);
        return result;
    }
    const std::int64_t count = static_cast<std::int64_t>(entries.size());
    std::int64_t columns = options.columns;
    // Five entries give 3 columns, since 2 x 2 is too few, and then 2 rows.
    if (columns <= 0) {
        columns = 1;
        while (columns * columns < count) ++columns;
    }
    // More columns than entries would only add empty width.
    columns = std::min(columns, count);
    const std::int64_t rows = (count + columns - 1) / columns;

    const std::unique_ptr<CaptionFont> font =
        CaptionFont::Open(options.fontPath, options.fontPixels, error);
    if (!font) return result;
    std::vector<std::vector<std::string>> captions;
    std::int64_t textWidth = 0;
    std::size_t lineCount = 0;
    for (const SheetEntry& entry : entries) {
        captions.push_back(CaptionLines(entry));
        for (const std::string& line : captions.back()) {
            const std::int32_t w = font->TextWidth(line, error);
            if (w < 0) return result;
            textWidth = std::max<std::int64_t>(textWidth, w);
        }
        // The longest caption sets the band height for all cells, which keeps the rows of the grid
        // aligned.
        lineCount = std::max(lineCount, captions.back().size());
    }

    // Every cell is as wide as the widest of tile and caption, and as high as tile and band.
    const std::int64_t tileWidth = std::int64_t{crop.width} * options.zoom;
    const std::int64_t tileHeight = std::int64_t{crop.height} * options.zoom;
    const std::int64_t bandHeight =
        2 * kPadding + static_cast<std::int64_t>(lineCount) * font->LineHeight();
    // A caption wider than its tile widens every cell; the tile then stays at the cell's left
    // edge.
    const std::int64_t cellWidth = std::max(tileWidth, textWidth + 2 * kPadding);
    // One entry with a tone reserves plot space in every cell, again to keep the grid even.
    bool anyTone = false;
    for (const SheetEntry& entry : entries) anyTone = anyTone || entry.tone.has_value();
    const std::int64_t plotHeight = anyTone ? kTonePlotHeight + kPadding : 0;
    const std::int64_t cellHeight = tileHeight + bandHeight + plotHeight;
    const std::int64_t sheetWidth = 2 * kMargin + columns * cellWidth + (columns - 1) * kGap;
    const std::int64_t sheetHeight = 2 * kMargin + rows * cellHeight + (rows - 1) * kGap;
    // Must come before the narrowing below: both sides are positive, so a product within the limit
    // means each fits in 32 bits.
    if (sheetWidth * sheetHeight > kMaxSheetPixels) {
        error = "the sheet would be " + Size(sheetWidth, sheetHeight) + " pixels, more than " +
                std::to_string(kMaxSheetPixels) + "; choose a smaller crop or zoom";
        return result;
    }
    Sheet& sheet = result.sheet;
    sheet.width = static_cast<std::int32_t>(sheetWidth);
    sheet.height = static_cast<std::int32_t>(sheetHeight);
    sheet.crop = crop;
    // At the limit the image takes 3 x 2^27 bytes, about 403 million, so a failed allocation is
    // reported as a message.
    try {
        sheet.work.assign(3 * static_cast<std::size_t>(sheetWidth * sheetHeight), kBackground);
    } catch (const std::bad_alloc&) {
        error = "no memory for a sheet of " + Size(sheetWidth, sheetHeight) + " pixels";
        // Width, height and crop are already set, so the sheet is reset as a whole.
        result.sheet = Sheet();
        return result;
    }

    const std::int32_t zoom = options.zoom;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto column = static_cast<std::int64_t>(i) % columns;
        const auto row = static_cast<std::int64_t>(i) / columns;
        const Rect tile{static_cast<std::int32_t>(kMargin + column * (cellWidth + kGap)),
                        static_cast<std::int32_t>(kMargin + row * (cellHeight + kGap)),
                        static_cast<std::int32_t>(tileWidth),
                        static_cast<std::int32_t>(tileHeight)};
        const Rect band{tile.x, tile.y + tile.height, static_cast<std::int32_t>(cellWidth),
                        static_cast<std::int32_t>(bandHeight)};
        sheet.tiles.push_back(tile);
        sheet.captions.push_back(band);

        // Integer division repeats source pixels without blending: at zoom 2, target rows 0 and 1
        // both read row crop.y, and columns work the same way.
        for (std::int32_t ty = 0; ty < tile.height; ++ty) {
            const std::uint8_t* source =
                entries[i].work +
                3 * (static_cast<std::size_t>(crop.y + ty / zoom) * width + crop.x);
            std::uint8_t* target =
                sheet.work.data() +
                3 * (static_cast<std::size_t>(tile.y + ty) * sheet.width + tile.x);
            for (std::int32_t tx = 0; tx < tile.width; ++tx)
                for (int c = 0; c < 3; ++c) target[3 * tx + c] = source[3 * (tx / zoom) + c];
        }

        // The clip is the caption band, so no glyph can spill into the tile above or a
        // neighbouring cell.
        Canvas canvas{sheet.work.data(),   sheet.width,         sheet.height, band.x, band.y,
                      band.x + band.width, band.y + band.height};
        std::int32_t baseline = band.y + kPadding + font->Ascent();
        for (const std::string& line : captions[i]) {
            if (!font->Draw(canvas, band.x + kPadding, baseline, line, kInk, error)) {
                // Drops the partly drawn sheet so that an error never comes with an image.
                result.sheet = Sheet();
                return result;
            }
            baseline += font->LineHeight();
        }
        if (entries[i].tone) {
            const Rect frame{band.x + kPadding, band.y + band.height,
                             static_cast<std::int32_t>(cellWidth) - 2 * kPadding, kTonePlotHeight};
            // Only entries with a tone add a plot, so an index into plots need not match the one
            // into tiles and captions.
            sheet.plots.push_back(frame);
            DrawTonePlot(sheet, frame, *entries[i].tone);
        }
    }
    return result;
}

}  // namespace sheet
