// A picture's size told from its header alone, before any render decodes it: what a render of it
// will hold in memory is known while it still waits for its turn.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace cli {

struct PictureSize {
    bool known = false;  // the header could be read; the rest is then zero
    std::int32_t width = 0, height = 0;
    // The stream (stream/FileStream.h) takes it band by band; otherwise it is decoded whole.
    bool streams = false;
    // What the stream still holds of it in bytes: half an interlaced PNG's rows, a progressive
    // JPEG's coefficients.
    std::uint64_t streamHeld = 0;
};

// Reads up to count bytes at offset into buffer; returns how many it read.
using ReadAt =
    std::function<std::size_t(std::uint64_t offset, std::uint8_t* buffer, std::size_t count)>;

// The size the readers will find, when the header says it plainly; unknown otherwise (the
// reader will say what is wrong with the file).
PictureSize ProbePictureSize(const ReadAt& read);

// The same for a file by name, and for bytes held.
PictureSize ProbePictureFile(const std::string& path);
PictureSize ProbePictureBytes(std::span<const std::uint8_t> bytes);

}  // namespace cli
