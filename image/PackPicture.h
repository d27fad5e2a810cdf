// A work image in its smallest exact form, for keeping many results at once.
#pragma once

#include <cstdint>

#include "surface/PackedPicture.h"

namespace parallel {
class ThreadPool;
}

namespace image {

// Packs a work image (top-down rows of exactly width x 3 bytes, blue, green, red) as the writers
// choose the form of a PNG file: a bit a pixel in black and white, indices of 1, 2, 4 or 8 bits
// for at most 256 colours; past that, 16-bit indices when the channels' values combine in at
// most 65536 ways, else the work image as it is. The palette holds 1 << depth entries, so that no
// index of depth bits can fall outside it. Throws std::bad_alloc.
surface::PackedPicture PackPicture(const std::uint8_t* work, std::int32_t width,
                                   std::int32_t height, parallel::ThreadPool* pool);

}  // namespace image
