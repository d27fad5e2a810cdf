/*
 * Translates between output formats and their names in both directions. FormatName holds the only
 * spelling of each name: lookup by name compares against it for each entry of kFormats, and lookup
 * by path cuts out the extension and goes through the same comparison.
 */
#include "image/OutputFormat.h"

#include <array>
#include <cctype>

namespace image {
namespace {

// A format left out here is neither found by name nor listed in messages; the order is the one
// KnownFormatNames shows.
constexpr std::array kFormats = {OutputFormat::kBmp, OutputFormat::kPng, OutputFormat::kPbm,
                                 OutputFormat::kPgm, OutputFormat::kPpm};

// Only a is lowered, so b must already be lower-case. The cast keeps bytes above 127 from reaching
// tolower as negative values.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

}  // namespace

std::string_view FormatName(OutputFormat format) {
    switch (format) {
        case OutputFormat::kBmp:
            return "bmp";
        case OutputFormat::kPng:
            return "png";
        case OutputFormat::kPbm:
            return "pbm";
        case OutputFormat::kPgm:
            return "pgm";
        case OutputFormat::kPpm:
            return "ppm";
    }
    return "bmp";
}

std::optional<OutputFormat> FormatByName(std::string_view name) {
    for (const OutputFormat format : kFormats)
        if (EqualIgnoringCase(name, FormatName(format))) return format;
    return std::nullopt;
}

std::optional<OutputFormat> FormatOfPath(std::string_view path) {
    // Directories go first so that their dots don't count: "out.png/scan" has no extension, while
    // "a.b/scan.v2.PNG" yields "PNG".
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    // A name that is all extension (".png") is a hidden file without one.
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return FormatByName(name.substr(dot + 1));
}

std::string KnownFormatNames() {
    std::string names;
    for (const OutputFormat format : kFormats) {
        if (!names.empty()) names += ", ";
        names += FormatName(format);
    }
    return names;
}

}  // namespace image
