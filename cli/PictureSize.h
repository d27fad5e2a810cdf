// A picture's size told from its header alone, before any render decodes it: what a render of it
// will hold in memory is known while it still waits for its turn.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "image/HeaderFacts.h"

namespace cli {

using PictureSize = image::HeaderFacts;
using ReadAt = image::ReadAt;

// The size the readers will find, when the header says it plainly; unknown otherwise (the
// reader will say what is wrong with the file).
PictureSize ProbePictureSize(const ReadAt& read);

// The same for a file by name, and for bytes held.
PictureSize ProbePictureFile(const std::string& path);
PictureSize ProbePictureBytes(std::span<const std::uint8_t> bytes);

}  // namespace cli
