// Each pixel is fetched from where the orientation put it: a plain loop over the output, which
// for pictures this size costs little beside the decode.
#include "image/Orientation.h"

#include <cstring>

#include "image/ExifOrientation.h"

namespace image {

DecodedPicture Oriented(DecodedPicture&& picture, int orientation) {
    // A value outside 1 to 8 is no error: the picture goes back as it came, like a failed one,
    // whose failure the caller can still read.
    if (picture.Failed() || orientation == kStoredOrientation || orientation < 1 || orientation > 8)
        return std::move(picture);
    const std::int64_t w = picture.Width(), h = picture.Height();
    // Orientations 5 to 8 exchange rows and columns, so a 4 x 3 picture comes out 3 x 4.
    const bool turned = orientation >= 5;
    const std::int64_t outW = turned ? h : w, outH = turned ? w : h;
    // The sides are checked while still 64 bits wide, before they are narrowed and memory is asked
    // for.
    if (auto tooLarge =
            CheckPictureSize("the picture turned upright", static_cast<std::uint64_t>(outW),
                             static_cast<std::uint64_t>(outH)))
        return DecodedPicture(*tooLarge);
    DecodedPicture out =
        DecodedPicture::Allocate(static_cast<std::int32_t>(outW), static_cast<std::int32_t>(outH));
    if (out.Failed()) return out;
    for (std::int64_t y = 0; y < outH; ++y) {
        std::uint8_t* row = out.TopDownRow(y);
        for (std::int64_t x = 0; x < outW; ++x) {
            // These are the stored coordinates that output pixel (x, y) is read from. Orientation
            // 6 with w = 4 and h = 3 fills output (0, 0) from stored (0, 2), the bottom left
            // pixel. In a turned picture x stays below h and y below w, so neither coordinate
            // leaves the source.
            std::int64_t sx = x, sy = y;
            switch (orientation) {
                case 2:
                    sx = w - 1 - x;
                    break;
                case 3:
                    sx = w - 1 - x;
                    sy = h - 1 - y;
                    break;
                case 4:
                    sy = h - 1 - y;
                    break;
                case 5:
                    sx = y;
                    sy = x;
                    break;
                case 6:
                    sx = y;
                    sy = h - 1 - x;
                    break;
                case 7:
                    sx = w - 1 - y;
                    sy = h - 1 - x;
                    break;
                case 8:
                    sx = w - 1 - y;
                    sy = x;
                    break;
                default:
                    break;
            }
            std::memcpy(row + 3 * x, picture.TopDownRow(sy) + 3 * sx, 3);
        }
    }
    // The two densities change places along with the sides, so the physical size turns with the
    // picture.
    out.m_resolution = turned ? PelsPerMeter{picture.m_resolution.y, picture.m_resolution.x}
                              : picture.m_resolution;
    return out;
}

}  // namespace image
