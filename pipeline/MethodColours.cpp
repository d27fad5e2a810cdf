// The values follow each method's rule for a channel (see halftone/): a threshold, the N-level
// ladder, the ordered methods' fixed steps or the diffusion methods' tables. The tests run every
// method in the table and find exactly these values.
#include "pipeline/MethodColours.h"

#include <algorithm>
#include <iterator>

#include "halftone/Halftone.h"
#include "halftone/Palettes.h"

namespace pipeline {
namespace {

// The N-level ladder: k × 256 / N for k = 0..N, cut to 255.
std::vector<std::uint8_t> Ladder(std::int32_t levelCount) {
    const std::optional<halftone::Levels> levels = halftone::LevelsOf(levelCount);
    if (!levels) return {};
    std::vector<std::uint8_t> values;
    for (std::int32_t k = 0; k <= levels->count; ++k)
        values.push_back(static_cast<std::uint8_t>(std::min(k * levels->step, 255)));
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// The ordered methods' fixed counts: q × (255 / (count − 1)) for q = 0..count − 1, which stops
// short of 255 where the step does not divide it.
std::vector<std::uint8_t> Steps(std::int32_t count) {
    std::vector<std::uint8_t> values;
    for (std::int32_t q = 0; q < count; ++q)
        values.push_back(static_cast<std::uint8_t>(q * (255 / (count - 1))));
    return values;
}

template <std::size_t N>
std::vector<std::uint8_t> Table(const std::uint8_t (&table)[N]) {
    return {std::begin(table), std::end(table)};
}

bool BlackAndWhiteOnly(int code) {
    switch (code) {
        case 2:
        case 3:
        case 4:
        case 8:
        case 16:
        case 30:
        case 31:
        case 32:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::vector<std::uint8_t> ChannelValues(int code, const LevelCounts& levels) {
    if (BlackAndWhiteOnly(code)) return {0, 255};
    switch (code) {
        case 100:
            return Ladder(levels.bayer);
        case 200:
            return Ladder(levels.fs);
        case 300:
            return Ladder(levels.sierra);
        case 101:
        case 201:
            return {0, 255};
        case 102:
            return Steps(4);
        case 103:
            return Steps(8);
        case 104:
            return Steps(16);
        case 105:
            return Steps(32);
        case 106:
            return Steps(64);
        case 202:
            return Table(halftone::kPalette4);
        case 203:
            return Table(halftone::kPalette8);
        case 204:
            return Table(halftone::kPalette16);
        case 205:
            return Table(halftone::kPalette32);
        case 206:
            return Table(halftone::kPalette64);
        default:
            return {};
    }
}

std::optional<image::PictureColours> PossibleColours(const ProcessSettings& settings) {
    const std::vector<std::uint8_t> values = ChannelValues(settings.code, settings.levels);
    if (values.empty()) return std::nullopt;
    image::PictureColours colours;
    colours.blackAndWhite = values == std::vector<std::uint8_t>{0, 255};
    // Each channel goes through the same rule with the same threshold or errors, so a gray
    // picture comes out gray.
    colours.gray = settings.gray || BlackAndWhiteOnly(settings.code);
    colours.blackAndWhite = colours.blackAndWhite && colours.gray;
    const std::size_t n = values.size();
    if (colours.gray) {
        for (const std::uint8_t v : values) colours.palette.push_back(v * 0x010101u);
    } else if (n * n * n <= static_cast<std::size_t>(image::ColourTable::kMaxColours)) {
        for (const std::uint8_t r : values)
            for (const std::uint8_t g : values)
                for (const std::uint8_t b : values)
                    colours.palette.push_back(std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b);
    }
    return colours;
}

}  // namespace pipeline
