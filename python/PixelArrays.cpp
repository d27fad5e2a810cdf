// Rows are converted in bands on the pool: a picture of many megabytes is mostly memory traffic,
// which one thread does not saturate.
#include "python/PixelArrays.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "parallel/ThreadPool.h"

namespace py = pybind11;

namespace python {
namespace {

constexpr char kAccepted[] = "a height x width x 3 array of uint8 RGB values";

// Writes the shape as Python prints a tuple, so one dimension of 5 gives "(5,)" with its comma.
std::string ShapeText(const py::array& array) {
    std::string text = "(";
    for (py::ssize_t i = 0; i < array.ndim(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(array.shape(i));
    }
    return text + (array.ndim() == 1 ? ",)" : ")");
}

// Runs rowTask(y) for every row, in bands of rows on the pool.
template <typename RowTask>
void ForEachRow(std::int32_t height, parallel::ThreadPool& pool, RowTask&& rowTask) {
    constexpr std::int32_t kBandRows = 64;
    // Rounded up so that a last, shorter band is counted: 130 rows give (130 + 63) / 64 = 3 bands,
    // the third holding rows 128 and 129. Bands share no row, so a rowTask that writes only its
    // own row needs no lock.
    const int bands = static_cast<int>((height + kBandRows - 1) / kBandRows);
    pool.ForEach(bands, [&](int band) {
        const std::int32_t first = band * kBandRows;
        const std::int32_t last = std::min(height, first + kBandRows);
        for (std::int32_t y = first; y < last; ++y) rowTask(y);
    });
}

// One row of the view in blue, green, red.
void RowToBgr(const PixelView& view, std::int32_t y, std::uint8_t* out) {
    // The stride is signed: in an array flipped by a[::-1] it is negative, data points at the row
    // shown first, and later rows lie at lower addresses.
    const std::uint8_t* row = view.data + view.rowStride * y;
    // Pixels without gaps take fixed offsets; the loop below gives the same result for any
    // strides, such as a channelStride of -1 from a[:, :, ::-1], where blue lies two bytes before
    // red.
    if (view.pixelStride == 3 && view.channelStride == 1) {
        for (std::int32_t x = 0; x < view.width; ++x, row += 3, out += 3) {
            out[0] = row[2];
            out[1] = row[1];
            out[2] = row[0];
        }
        return;
    }
    for (std::int32_t x = 0; x < view.width; ++x, row += view.pixelStride, out += 3) {
        out[0] = row[2 * view.channelStride];
        out[1] = row[view.channelStride];
        out[2] = row[0];
    }
}

}  // namespace

// The checks build on each other: type before dtype, dtype before shape, and shape before the
// sides are measured. The view is filled in only once all have passed.
PixelView ViewPixels(py::handle object, const char* argument) {
    const std::string name(argument);
    if (!py::isinstance<py::array>(object))
        throw py::type_error(name + " must be " + kAccepted +
                             " (numpy.asarray of an RGB image), not " +
                             std::string(py::str(py::type::of(object).attr("__name__"))));
    PixelView view;
    // Takes a reference of its own, so the memory behind data lives as long as the view. Copying
    // or destroying a view changes that count and so needs the GIL, unlike reading its pixels.
    view.array = py::reinterpret_borrow<py::array>(object);
    const py::array& array = view.array;
    const py::dtype dtype = array.dtype();
    // Kind 'u' with one byte lets through uint8 alone; bool and int8 are also one byte but of
    // other kinds.
    if (dtype.kind() != 'u' || dtype.itemsize() != 1)
        throw py::type_error(name + " must be " + kAccepted + ", not of dtype " +
                             std::string(py::str(static_cast<py::handle>(dtype))));
    // shape(2) may be asked for only once three dimensions are certain, hence the order of the
    // tests.
    if (array.ndim() != 3 || array.shape(2) != 3) {
        std::string hint;
        if (array.ndim() == 2) hint = "; a gray picture is numpy.dstack((a, a, a))";
        if (array.ndim() == 3 && array.shape(2) == 4)
            hint = "; drop the alpha channel: a[:, :, :3]";
        throw py::value_error(name + " must be " + kAccepted + ", not of shape " +
                              ShapeText(array) + hint);
    }
    if (array.shape(0) == 0 || array.shape(1) == 0)
        throw py::value_error(name + " holds no pixels (shape " + ShapeText(array) + ")");
    constexpr auto kMaxSide = std::numeric_limits<std::int32_t>::max();
    // Must come before the casts to 32 bits below, which would otherwise cut a longer side short
    // without notice.
    if (array.shape(0) > kMaxSide || array.shape(1) > kMaxSide)
        throw py::value_error(name + " of shape " + ShapeText(array) +
                              " is too large: each side must be at most " +
                              std::to_string(kMaxSide));
    view.data = static_cast<const std::uint8_t*>(array.data());
    view.height = static_cast<std::int32_t>(array.shape(0));
    view.width = static_cast<std::int32_t>(array.shape(1));
    view.rowStride = array.strides(0);
    view.pixelStride = array.strides(1);
    view.channelStride = array.strides(2);
    return view;
}

// The array's memory is not cleared, so the caller has to fill every byte. Making it needs the
// GIL.
py::array_t<std::uint8_t> NewPixels(std::int32_t width, std::int32_t height) {
    return py::array_t<std::uint8_t>(
        {static_cast<py::ssize_t>(height), static_cast<py::ssize_t>(width), py::ssize_t{3}});
}

void ToWork(const PixelView& view, std::uint8_t* out, parallel::ThreadPool& pool) {
    // Widened before the multiplication: a width of 1,000,000,000 gives 3,000,000,000 bytes, more
    // than 32 signed bits hold.
    const std::size_t rowBytes = static_cast<std::size_t>(view.width) * 3;
    ForEachRow(view.height, pool, [&](std::int32_t y) { RowToBgr(view, y, out + rowBytes * y); });
}

void CopyPixels(const PixelView& view, std::uint8_t* out, parallel::ThreadPool& pool) {
    const std::size_t rowBytes = static_cast<std::size_t>(view.width) * 3;
    // This speaks only of the pixels within a row. Rows may still lie apart or run backwards, so
    // even packed ones are copied one at a time.
    const bool packed = view.pixelStride == 3 && view.channelStride == 1;
    ForEachRow(view.height, pool, [&](std::int32_t y) {
        const std::uint8_t* in = view.data + view.rowStride * y;
        std::uint8_t* row = out + rowBytes * y;
        if (packed) {
            std::memcpy(row, in, rowBytes);
            return;
        }
        for (std::int32_t x = 0; x < view.width; ++x, in += view.pixelStride, row += 3) {
            row[0] = in[0];
            row[1] = in[view.channelStride];
            row[2] = in[2 * view.channelStride];
        }
    });
}

void SwapRedBlue(std::uint8_t* pixels, std::int32_t width, std::int32_t height,
                 parallel::ThreadPool& pool) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    ForEachRow(height, pool, [&](std::int32_t y) {
        std::uint8_t* const row = pixels + rowBytes * y;
        for (std::uint8_t* p = row; p != row + rowBytes; p += 3) std::swap(p[0], p[2]);
    });
}

void StoredToRgb(const std::uint8_t* bits, std::size_t stride, std::int32_t width,
                 std::int32_t height, std::uint8_t* out, parallel::ThreadPool& pool) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    ForEachRow(height, pool, [&](std::int32_t y) {
        // Turns the picture over: with height 3, output row 0 reads stored row 2 and output row 2
        // reads stored row 0. Starting each row from stride also steps over the fill bytes at its
        // end.
        const std::uint8_t* in = bits + stride * static_cast<std::size_t>(height - 1 - y);
        std::uint8_t* row = out + rowBytes * y;
        for (std::int32_t x = 0; x < width; ++x, in += 3, row += 3) {
            row[0] = in[2];
            row[1] = in[1];
            row[2] = in[0];
        }
    });
}

void ToStored(const PixelView& view, std::size_t stride, std::uint8_t* bits,
              parallel::ThreadPool& pool) {
    const std::size_t rowBytes = static_cast<std::size_t>(view.width) * 3;
    ForEachRow(view.height, pool, [&](std::int32_t y) {
        std::uint8_t* row = bits + stride * static_cast<std::size_t>(view.height - 1 - y);
        RowToBgr(view, y, row);
        // stride must be at least rowBytes, as the unsigned difference would wrap to a huge count.
        // A width of 5 has 15 bytes of pixels, so a stride of 16 leaves one byte to clear.
        std::memset(row + rowBytes, 0, stride - rowBytes);
    });
}

}  // namespace python
