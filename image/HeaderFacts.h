// What a picture's header says before anything is decoded: its size, and whether the stream
// (stream/FileStream.h) can take it a band of rows at a time. Only the fields that give these are
// read, and nothing is trusted beyond them: a header that does not say it plainly leaves the size
// unknown, and the reader then tells what is wrong.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace image {

struct HeaderFacts {
    bool known = false;  // the header could be read; the rest is then zero
    std::int32_t width = 0, height = 0;
    // The stream takes it band by band; otherwise it is decoded whole.
    bool streams = false;
    // What the stream still holds of it in bytes: half an interlaced PNG's rows, a progressive
    // JPEG's coefficients.
    std::uint64_t streamHeld = 0;
};

// Reads up to count bytes at offset into buffer; returns how many it read.
using ReadAt =
    std::function<std::size_t(std::uint64_t offset, std::uint8_t* buffer, std::size_t count)>;

// Each format's header, for a file whose signature is that format's (image/Formats.h).
HeaderFacts BmpHeaderFacts(const ReadAt& read);
HeaderFacts PngHeaderFacts(const ReadAt& read);
HeaderFacts JpegHeaderFacts(const ReadAt& read);
HeaderFacts NetpbmHeaderFacts(const ReadAt& read);

}  // namespace image
