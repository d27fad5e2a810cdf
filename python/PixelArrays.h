// numpy arrays of RGB pixels and the core's pictures: the module's only conversions. An array is
// height × width × 3 uint8 in any strides; the core's work image is the same top-down in blue,
// green, red, and its stored rows bottom-up in rows filled to a multiple of 4 bytes.
#pragma once

#include <pybind11/numpy.h>

#include <cstddef>
#include <cstdint>

namespace parallel {
class ThreadPool;
}

namespace python {

// An array checked to be pixels, held while it is read.
struct PixelView {
    pybind11::array array;
    const std::uint8_t* data = nullptr;
    std::int32_t width = 0, height = 0;
    std::ptrdiff_t rowStride = 0, pixelStride = 0, channelStride = 0;  // in bytes

    std::size_t Pixels() const { return static_cast<std::size_t>(width) * height; }
};

// The array as pixels, or a TypeError (not an array, not uint8) or ValueError (any other shape,
// no pixels, a side beyond 32 bits) that names argument and says what is accepted.
PixelView ViewPixels(pybind11::handle object, const char* argument);

// A new C-contiguous height × width × 3 uint8 array.
pybind11::array_t<std::uint8_t> NewPixels(std::int32_t width, std::int32_t height);

// The view's pixels as a work image; out holds Pixels() × 3 bytes. Needs no GIL.
void ToWork(const PixelView& view, std::uint8_t* out, parallel::ThreadPool& pool);
// The view's pixels as they are, into a C-contiguous array of Pixels() × 3 bytes. Needs no GIL.
void CopyPixels(const PixelView& view, std::uint8_t* out, parallel::ThreadPool& pool);
// A work image turned into RGB in place, and the RGB of a contiguous array turned into a work
// image in place: the same swap. Needs no GIL.
void SwapRedBlue(std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                 parallel::ThreadPool& pool);
// Stored rows (bottom line first, stride bytes each) to a C-contiguous RGB array; and the view's
// pixels to stored rows, their fill bytes zero. Need no GIL.
void StoredToRgb(const std::uint8_t* bits, std::size_t stride, std::int32_t width,
                 std::int32_t height, std::uint8_t* out, parallel::ThreadPool& pool);
void ToStored(const PixelView& view, std::size_t stride, std::uint8_t* bits,
              parallel::ThreadPool& pool);

}  // namespace python
