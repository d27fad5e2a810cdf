// Each strip collects its own colours; the strips' sets are merged at the end. A strip stops as
// soon as it holds 257 colours, and so do the others once one has.
#include "image/ColourSurvey.h"

#include <algorithm>
#include <atomic>

#include "image/ParallelStrips.h"

namespace image {

std::vector<std::uint32_t> ColourTable::Colours() const {
    std::vector<std::uint32_t> colours;
    colours.reserve(static_cast<std::size_t>(m_count));
    for (const std::uint32_t key : m_keys)
        if (key != kEmpty) colours.push_back(key);
    return colours;
}

namespace {

constexpr std::int64_t kStripPixels = 1 << 16;
constexpr std::int64_t kMaxStrips = 256;  // a table each, 5 KiB

}  // namespace

PictureColours SurveyColours(const StoredRows& rows, int threads) {
    PictureColours result;
    if (rows.width <= 0 || rows.height <= 0) return result;

    const std::int64_t stripRows =
        std::max({std::int64_t{1}, kStripPixels / rows.width, (rows.height + kMaxStrips - 1) / kMaxStrips});
    const int strips = static_cast<int>((rows.height + stripRows - 1) / stripRows);
    std::vector<ColourTable> found(static_cast<std::size_t>(strips));
    std::atomic<bool> tooMany{false};

    RunStrips(strips, threads, [&](int s) {
        ColourTable& table = found[static_cast<std::size_t>(s)];
        const std::int64_t end = std::min<std::int64_t>(rows.height, (s + 1) * stripRows);
        std::uint32_t last = ColourAt(rows.Line(s * stripRows));
        table.Add(last);
        for (std::int64_t y = s * stripRows; y < end; ++y) {
            if (tooMany.load(std::memory_order_relaxed)) return;
            const std::uint8_t* p = rows.Line(y);
            for (std::int32_t x = 0; x < rows.width; ++x, p += 3) {
                const std::uint32_t colour = ColourAt(p);
                if (colour == last) continue;
                last = colour;
                if (!table.Add(colour)) {
                    tooMany.store(true, std::memory_order_relaxed);
                    return;
                }
            }
        }
    });

    if (tooMany) {
        result.blackAndWhite = result.gray = false;
        return result;
    }
    ColourTable all;
    for (int s = 0; s < strips; ++s)
        for (const std::uint32_t colour : found[static_cast<std::size_t>(s)].Colours())
            if (!all.Add(colour)) {
                result.blackAndWhite = result.gray = false;
                return result;
            }
    result.palette = all.Colours();
    std::sort(result.palette.begin(), result.palette.end());
    for (const std::uint32_t colour : result.palette) {
        const std::uint32_t blue = colour & 0xFF;
        if (colour != blue * 0x010101u) result.gray = false;
        if (colour != kBlack && colour != kWhite) result.blackAndWhite = false;
    }
    return result;
}

}  // namespace image
