// A read-only view of a picture's stored rows, as the encoders walk them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/MyDIB.h"

namespace image {

// Rows of width × 3 bytes (blue, green, red), stride bytes apart, the bottom line first.
struct StoredRows {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::size_t stride = 0;
    const std::uint8_t* bits = nullptr;

    // Line y counted from the top, as every format but BMP stores them.
    const std::uint8_t* Line(std::int64_t y) const {
        return bits + stride * static_cast<std::size_t>(height - 1 - y);
    }
};

inline StoredRows RowsOf(const CMyDIB& picture) {
    return {picture.GetWidth(), picture.GetHeight(), picture.GetStride(), picture.GetBits()};
}

}  // namespace image
