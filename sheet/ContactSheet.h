// The contact sheet: one picture with the same crop of the original and of each result, zoomed
// by an integer factor without smoothing, in a grid, each tile captioned below.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quality/Figures.h"
#include "quality/ToneResponse.h"
#include "sheet/CaptionFont.h"

namespace sheet {

struct Rect {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A crop written as WxH+X+Y (decimal, as X11 geometry without signs other than '+'), or none
// when the text is not of that form.
std::optional<Rect> ParseCrop(std::string_view text);

// 256 × 256 around the centre, cut to a smaller picture.
Rect DefaultCrop(std::int32_t width, std::int32_t height);

// One tile: a work image of the sheet's picture size (see halftone/Halftone.h) and its caption.
struct SheetEntry {
    const std::uint8_t* work = nullptr;
    std::string caption;                      // the method's caption, or "Original"
    std::int32_t valuesPerChannel = 0;        // output values per channel; 0 leaves them out
    std::optional<quality::Figures> figures;  // eye_psnr, ssim and tone; the original has none
    // Plotted under the caption as mean output less input against input, ±kTonePlotRange.
    std::optional<quality::ToneResponse> tone = std::nullopt;
};

inline constexpr double kTonePlotRange = 10;  // levels above and below the input
inline constexpr std::int32_t kTonePlotHeight = 64;

struct SheetOptions {
    std::optional<Rect> crop;  // none: DefaultCrop
    std::int32_t zoom = 2;     // 1 to kMaxZoom
    std::int32_t columns = 0;  // 0: the smallest count with no more rows than columns
    std::string fontPath = kDefaultFontPath;
    std::int32_t fontPixels = 13;
};

inline constexpr std::int32_t kMaxZoom = 64;
inline constexpr std::int64_t kMaxSheetPixels = std::int64_t{1} << 27;

struct Sheet {
    std::int32_t width = 0, height = 0;
    std::vector<std::uint8_t> work;  // a work image: blue, green, red, top-down
    Rect crop;                       // the part of the picture every tile shows
    std::vector<Rect> tiles;         // per entry: where its zoomed crop lies on the sheet
    std::vector<Rect> captions;      // per entry: the band below its tile that holds the caption
    std::vector<Rect> plots;         // per entry with a tone: the frame of its tone plot
};

struct SheetResult {
    std::string error;  // empty on success; otherwise for a person, naming what was wrong
    Sheet sheet;
};

// The lines under a tile: the caption with the level count, then the figures, then the span of
// the tone plot.
std::vector<std::string> CaptionLines(const SheetEntry& entry);

// Composes the sheet of pictures of width × height pixels. Refused with a message: no entries or
// a missing picture, a crop outside the picture, a zoom out of range, a sheet of more than
// kMaxSheetPixels pixels or more than memory, a font that cannot be read or drawn.
[[nodiscard]] SheetResult ComposeSheet(std::int32_t width, std::int32_t height,
                                       const std::vector<SheetEntry>& entries,
                                       const SheetOptions& options);

}  // namespace sheet
