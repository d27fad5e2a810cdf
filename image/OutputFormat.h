// The file formats Quenby writes, and how a path or a name picks one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace image {

enum class OutputFormat { kBmp, kPng, kPbm, kPgm, kPpm };

// The lower-case name, which is also the extension without its dot: "png".
std::string_view FormatName(OutputFormat format);

// A name as --format takes it, in any case: "png", "PNG".
std::optional<OutputFormat> FormatByName(std::string_view name);

// The format of the path's extension, in any case; empty for another extension or none.
std::optional<OutputFormat> FormatOfPath(std::string_view path);

// Every format's name, as a reader of a message wants them: "bmp, png, pbm, pgm, ppm".
std::string KnownFormatNames();

}  // namespace image
