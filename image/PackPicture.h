// A work image in its smallest exact form, for keeping many results at once.
#pragma once

#include <cstdint>

#include "surface/PackedPicture.h"

namespace parallel {
class ThreadPool;
}

namespace image {

// Packs a work image (top-down rows of exactly width x 3 bytes, blue, green, red) in the smallest
// exact form its colours allow (image/PackedForm.h). Throws std::bad_alloc.
surface::PackedPicture PackPicture(const std::uint8_t* work, std::int32_t width,
                                   std::int32_t height, parallel::ThreadPool* pool);

}  // namespace image
