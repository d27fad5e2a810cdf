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

constexpr std::int32_t kMargin = 8;   // around the grid
constexpr std::int32_t kGap = 8;      // between cells
constexpr std::int32_t kPadding = 4;  // around the caption text
constexpr std::uint8_t kBackground = 255;
constexpr std::uint8_t kInk[3] = {32, 32, 32};

std::string Size(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string CropText(const Rect& r) {
    return Size(r.width, r.height) + "+" + std::to_string(r.x) + "+" + std::to_string(r.y);
}

std::string Fixed(double value, const char* format) {
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Reads one unsigned decimal number at the front of text and moves past it.
bool TakeNumber(std::string_view& text, std::int32_t& value) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc()) return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return true;
}

bool TakeChar(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

std::optional<Rect> ParseCrop(std::string_view text) {
    Rect r;
    if (TakeNumber(text, r.width) && TakeChar(text, 'x') && TakeNumber(text, r.height) &&
        TakeChar(text, '+') && TakeNumber(text, r.x) && TakeChar(text, '+') &&
        TakeNumber(text, r.y) && text.empty())
        return r;
    return std::nullopt;
}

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
    if (entry.levels > 0) lines[0] += ", " + std::to_string(entry.levels) + " levels";
    if (entry.figures) {
        lines.push_back("eye_psnr " + Fixed(entry.figures->eyePsnr, "%.2f") + "  ssim " +
                        Fixed(entry.figures->ssim, "%.4f"));
        lines.push_back("tone " + Fixed(entry.figures->tone, "%+.2f") + "  vs " +
                        std::string(quality::ReferenceName(entry.figures->reference)));
    }
    return lines;
}

SheetResult ComposeSheet(std::int32_t width, std::int32_t height,
                         const std::vector<SheetEntry>& entries, const SheetOptions& options) {
    SheetResult result;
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
    if (columns <= 0) {
        columns = 1;
        while (columns * columns < count) ++columns;
    }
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
        lineCount = std::max(lineCount, captions.back().size());
    }

    // Every cell is as wide as the widest of tile and caption, and as high as tile and band.
    const std::int64_t tileWidth = std::int64_t{crop.width} * options.zoom;
    const std::int64_t tileHeight = std::int64_t{crop.height} * options.zoom;
    const std::int64_t bandHeight =
        2 * kPadding + static_cast<std::int64_t>(lineCount) * font->LineHeight();
    const std::int64_t cellWidth = std::max(tileWidth, textWidth + 2 * kPadding);
    const std::int64_t cellHeight = tileHeight + bandHeight;
    const std::int64_t sheetWidth = 2 * kMargin + columns * cellWidth + (columns - 1) * kGap;
    const std::int64_t sheetHeight = 2 * kMargin + rows * cellHeight + (rows - 1) * kGap;
    if (sheetWidth * sheetHeight > kMaxSheetPixels) {
        error = "the sheet would be " + Size(sheetWidth, sheetHeight) + " pixels, more than " +
                std::to_string(kMaxSheetPixels) + "; choose a smaller crop or zoom";
        return result;
    }
    Sheet& sheet = result.sheet;
    sheet.width = static_cast<std::int32_t>(sheetWidth);
    sheet.height = static_cast<std::int32_t>(sheetHeight);
    sheet.crop = crop;
    try {
        sheet.work.assign(3 * static_cast<std::size_t>(sheetWidth * sheetHeight), kBackground);
    } catch (const std::bad_alloc&) {
        error = "no memory for a sheet of " + Size(sheetWidth, sheetHeight) + " pixels";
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

        Canvas canvas{sheet.work.data(),   sheet.width,         sheet.height, band.x, band.y,
                      band.x + band.width, band.y + band.height};
        std::int32_t baseline = band.y + kPadding + font->Ascent();
        for (const std::string& line : captions[i]) {
            if (!font->Draw(canvas, band.x + kPadding, baseline, line, kInk, error)) {
                result.sheet = Sheet();
                return result;
            }
            baseline += font->LineHeight();
        }
    }
    return result;
}

}  // namespace sheet
