// The strips' colours are merged and sorted, so the result is the same on any number of threads.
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
constexpr std::int64_t kMaxStrips = 256;  // tables of a few KiB each

}  // namespace

namespace {

struct Strips {
    std::int64_t rows = 0;  // per strip
    int count = 0;
};

Strips StripsOf(const StoredRows& rows) {
    const std::int64_t per = std::max(
        {std::int64_t{1}, kStripPixels / rows.width, (rows.height + kMaxStrips - 1) / kMaxStrips});
    return {per, static_cast<int>((rows.height + per - 1) / per)};
}

// Colours a strip has met, by a hash of the colour: a pixel whose colour is there costs a
// multiplication, a load and a branch that goes the same way nearly every time.
class RecentColours {
public:
    RecentColours() { m_colours.fill(kNone); }
    // False when colour is new here; it is then remembered.
    bool Met(std::uint32_t colour) {
        std::uint32_t& slot = m_colours[(colour * 0x9E3779B1u) >> (32 - kBits)];
        if (slot == colour) return true;
        slot = colour;
        return false;
    }

private:
    static constexpr int kBits = 12;
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;  // no 24-bit colour
    std::array<std::uint32_t, std::size_t{1} << kBits> m_colours;
};

}  // namespace

// Each strip gathers its colours in a table of its own, stopping at the 257th; once a strip has
// stopped, the others stop too. Gray and black-and-white follow from the colours.
PictureColours SurveyColours(const StoredRows& rows, parallel::ThreadPool* pool) {
    PictureColours result;
    if (rows.width <= 0 || rows.height <= 0) return result;

    const Strips strips = StripsOf(rows);
    std::vector<ColourTable> found(static_cast<std::size_t>(strips.count));
    std::atomic<bool> tooMany{false};
    RunStrips(strips.count, pool, [&](int s) {
        ColourTable table;
        RecentColours recent;
        const std::int32_t width = rows.width;
        const std::int64_t end = std::min<std::int64_t>(rows.height, (s + 1) * strips.rows);
        for (std::int64_t y = s * strips.rows; y < end; ++y) {
            if (tooMany.load(std::memory_order_relaxed)) return;
            const std::uint8_t* p = rows.Line(y);
            for (std::int32_t x = 0; x < width; ++x, p += 3) {
                const std::uint32_t colour = ColourAt(p);
                if (recent.Met(colour)) continue;
                if (!table.Add(colour)) {
                    tooMany.store(true, std::memory_order_relaxed);
                    return;
                }
            }
        }
        found[static_cast<std::size_t>(s)] = table;
    });

    ColourTable all;
    bool few = !tooMany;
    for (std::size_t s = 0; few && s < found.size(); ++s)
        for (const std::uint32_t colour : found[s].Colours()) few = few && all.Add(colour);
    if (!few) {
        result.blackAndWhite = result.gray = false;
        return result;
    }
    result.palette = all.Colours();
    std::sort(result.palette.begin(), result.palette.end());
    for (const std::uint32_t colour : result.palette) {
        if (colour != (colour & 0xFF) * 0x010101u) result.gray = false;
        if (colour != kBlack && colour != kWhite) result.blackAndWhite = false;
    }
    return result;
}

}  // namespace image
