// The contact sheet as a PNG file, by the same encoder as every result.
#pragma once

#include <string>

#include "image/EncodedFile.h"
#include "sheet/ContactSheet.h"

namespace parallel {
class ThreadPool;
}

namespace sheet {

// The PNG file of a composed sheet (8-bit RGB, or a palette when it has 256 colours or fewer).
// Compression runs on pool's threads, or on the calling thread when pool is null; the bytes do
// not depend on them.
image::EncodedFile EncodeSheetPng(const Sheet& sheet, parallel::ThreadPool* pool);

// Encodes the sheet and writes path whole or not at all. Returns an empty string on success,
// otherwise a message that names path and the reason.
[[nodiscard]] std::string WriteSheetPng(const Sheet& sheet, const std::string& path,
                                        parallel::ThreadPool* pool);

}  // namespace sheet
