// Writing a whole file so that readers see either the old file or the complete new one.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

namespace platform {

// Writes the pieces, one after the other, to a temporary file beside path, then renames it over
// path. On any failure the temporary file is removed, path is left as it was, and the errno-style
// code is returned; 0 on success.
int WriteFileReplacing(const std::string& path,
                       std::initializer_list<std::span<const std::uint8_t>> pieces);

}  // namespace platform
