// Writing a whole file so that readers see either the old file or the complete new one.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

// Writes bytes to a temporary file beside path, then renames it over path. On any failure the
// temporary file is removed, path is left as it was, and the errno-style code is returned;
// 0 on success.
int WriteFileReplacing(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace platform
