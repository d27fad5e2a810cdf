// libFuzzer target for the EXIF orientation parser: any bytes as a TIFF block and as an APP1
// segment's data; the answer must be an orientation whatever the bytes claim.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "image/ExifOrientation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    for (const int orientation : {image::TiffOrientation(bytes), image::JpegApp1Orientation(bytes)})
        if (orientation < 1 || orientation > 8) std::abort();
    return 0;
}
