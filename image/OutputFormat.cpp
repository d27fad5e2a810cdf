// The names are the rows of image/Formats.h.
#include "image/OutputFormat.h"

#include <cctype>

#include "image/Formats.h"

namespace image {
namespace {

// Only a is lowered, so b must already be in lower case. The cast matters because tolower is
// undefined for a negative char.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

}  // namespace

std::string_view FormatName(OutputFormat format) {
    return WriteFormatOf(format).name;
}

std::optional<OutputFormat> FormatByName(std::string_view name) {
    for (const WriteFormat& row : WriteFormats())
        if (EqualIgnoringCase(name, row.name)) return row.format;
    return std::nullopt;
}

std::optional<OutputFormat> FormatOfPath(std::string_view path) {
    // The directories are cut off first, so that a dot in one of them is not taken for an
    // extension: "a.b/c" leaves "c", which has none.
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    // A name that is all extension (".png") is a hidden file without one.
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    // The last dot counts, so "scan.tar.PNG" asks for "PNG", and the comparison ignores its case.
    return FormatByName(name.substr(dot + 1));
}

std::string KnownFormatNames() {
    std::string names;
    for (const WriteFormat& row : WriteFormats()) {
        if (!names.empty()) names += ", ";
        names += row.name;
    }
    return names;
}

}  // namespace image
