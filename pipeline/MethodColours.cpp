// The values come from each method's row of the table; the tests run every method and find
// exactly them.
#include "pipeline/MethodColours.h"

#include <cstdint>
#include <vector>

namespace pipeline {
namespace {

// A palette method writes its palette's colours (or device colours), and an indexed picture
// keeps them all in the palette's order, so that each pixel's value is its index.
std::optional<image::PictureColours> PaletteColours(const RenderSpec& renderSpec) {
    if (!renderSpec.palette || renderSpec.palette->colours.empty()) return std::nullopt;
    const std::vector<halftone::Rgb>& written =
        renderSpec.device && !renderSpec.palette->device.empty() ? renderSpec.palette->device
                                                                 : renderSpec.palette->colours;
    image::PictureColours colours;
    for (const halftone::Rgb& c : written) {
        colours.palette.push_back(std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b);
        colours.gray = colours.gray && c.r == c.g && c.g == c.b;
    }
    // As 1-bit gray, black and white in this order are indices 0 and 1.
    colours.blackAndWhite =
        colours.palette == std::vector<std::uint32_t>{image::kBlack, image::kWhite};
    return colours;
}

}  // namespace

std::optional<image::PictureColours> PossibleColours(const RenderSpec& renderSpec) {
    if (renderSpec.method == nullptr) return std::nullopt;
    if (renderSpec.method->NeedsPalette()) return PaletteColours(renderSpec);
    const std::vector<std::uint8_t> values =
        renderSpec.method->channelValues(renderSpec.levelCount);
    if (values.empty()) return std::nullopt;
    image::PictureColours colours;
    // Each channel goes through the same rule with the same threshold or errors, so a gray
    // picture comes out gray.
    colours.gray = renderSpec.gray || renderSpec.method->output == OutputKind::kBlackAndWhite;
    colours.blackAndWhite = colours.gray && values == std::vector<std::uint8_t>{0, 255};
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
