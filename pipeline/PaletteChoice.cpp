/*
 * Turns the user's text into a shared palette or an error message, and words the reasons a palette
 * render cannot start. ReadPalette wraps the lookup for the command line, while PaletteRefusal and
 * DeviceRefusal judge a palette already chosen. In these three an empty string means go ahead.
 */
#include "pipeline/PaletteChoice.h"

#include "halftone/BuiltInPalettes.h"
#include "image/PaletteFile.h"
#include "pipeline/TakenOptions.h"

namespace pipeline {

PaletteChoice ReadPaletteFileAt(const std::string& path) {
    const image::PaletteFileResult file = image::ReadPaletteFile(path);
    if (!file.error.empty()) return {nullptr, file.error};
    auto palette = std::make_shared<halftone::Palette>();
    const std::size_t slash = path.find_last_of('/');
    palette->name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A leading dot starts no extension: ".gpl" keeps its whole name.
    if (const std::size_t dot = palette->name.rfind('.'); dot != 0 && dot != std::string::npos)
        palette->name.erase(dot);
    // Red is in bits 16 to 23, and each cast keeps the low byte: 0x12AB34 gives 0x12, 0xAB, 0x34.
    for (const std::uint32_t c : file.colours)
        palette->colours.push_back({static_cast<std::uint8_t>(c >> 16),
                                    static_cast<std::uint8_t>(c >> 8),
                                    static_cast<std::uint8_t>(c)});
    return {std::move(palette), {}};
}

PaletteChoice PaletteOfName(const std::string& text) {
    if (const auto builtIn = halftone::FindBuiltInPalette(text))
        return {std::make_shared<halftone::Palette>(builtIn->palette), {}};
    return ReadPaletteFileAt(text);
}

std::string ReadPalette(const std::string& text, std::shared_ptr<const halftone::Palette>& out) {
    PaletteChoice choice = PaletteOfName(text);
    // Returning before the assignment keeps the caller's earlier palette on failure.
    if (!choice.palette) return "--palette: " + choice.error;
    out = std::move(choice.palette);
    return {};
}

std::string PaletteRefusal(const MethodInfo& method, const halftone::Palette* palette,
                           bool device) {
    // Device colours without a palette are refused whatever the method, before asking whether it
    // needs one.
    if (palette == nullptr) {
        if (device) return "--device goes with --palette";
        return method.NeedsPalette() ? std::string(method.function) + " needs --palette"
                                     : std::string();
    }
    if (!method.NeedsPalette()) return NotTakenMessage(method, "palette");
    return device ? DeviceRefusal(*palette) : std::string();
}

std::string DeviceRefusal(const halftone::Palette& palette) {
    if (!palette.device.empty()) return {};
    return "--device: the palette " + palette.name + " has no device colours";
}

}  // namespace pipeline
