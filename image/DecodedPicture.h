// What every reader but the 24-bit BMP one produces: the picture as 24-bit stored rows (bottom
// line first, blue, green, red, each row filled to a multiple of 4 bytes), the layout CMyDIB
// keeps, so the methods and the display cannot tell a decoded PNG from a 24-bit BMP.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "image/MyDIB.h"
#include "platform/LargeBlock.h"

namespace image {

// The rule the BMP reader applies, for every format: each side fits a signed 32-bit count and the
// 24-bit rows fit 4 GiB. claimant names where the size was read ("PNG: IHDR"); the message is
// "PNG: IHDR claims 100000 x 100000 pixels, more than 4 GiB".
// Then every SizeAdmission installed on this thread is asked.
std::optional<LoadError> CheckPictureSize(std::string_view claimant, std::uint64_t width,
                                          std::uint64_t height);

// A caller's own bound on what the reads on its thread may decode, asked with the sides every
// reader learns from its header before it decodes (or allocates) anything. Installed on the
// constructing thread for the object's life, over those installed before, which are asked too:
// the latest first, until one refuses. Reads on other threads do not see it.
class SizeAdmission {
public:
    SizeAdmission();
    virtual ~SizeAdmission();
    SizeAdmission(const SizeAdmission&) = delete;
    SizeAdmission& operator=(const SizeAdmission&) = delete;

    // Why a picture of these sides is not read ("more than ..."), or nothing.
    virtual std::optional<std::string> Refusal(std::int32_t width, std::int32_t height) = 0;

    // What the admissions of this thread say: "PNG: IHDR claims 30000 x 30000 pixels, REFUSAL"
    // as a kTooLarge error.
    static std::optional<LoadError> Ask(std::string_view claimant, std::int32_t width,
                                        std::int32_t height);

private:
    SizeAdmission* m_outer;
};

// For compressed data: a file of fileBytes bytes may hold at most fileBytes × pixelsPerByte
// pixels (the format's own limit where it has one, as deflate's, else a policy); a claim beyond
// that is refused before anything is allocated, so a small file cannot make the reader reserve
// gigabytes. "PNG: IHDR claims 30000 x 30000 pixels, more than a 71-byte file may hold (at most
// 8256 pixels a byte)".
std::optional<LoadError> CheckFileCanHold(std::string_view claimant, std::uint64_t width,
                                          std::uint64_t height, std::uint64_t fileBytes,
                                          std::uint64_t pixelsPerByte);

// How many bytes the file holds from start on (none when start lies past its end), or the file
// layer's error as the load error "cannot tell the file's length: REASON".
struct FileBytes {
    std::uint64_t bytes = 0;
    std::optional<LoadError> error;
};
FileBytes FileBytesFrom(const platform::File& file, std::uint64_t start);

class DecodedPicture {
public:
    DecodedPicture() = default;
    explicit DecodedPicture(LoadError error) : m_error(std::move(error)) {}
    DecodedPicture(LoadFailure kind, std::string message) : m_error{kind, std::move(message)} {}

    // Rows for a picture whose size has passed CheckPictureSize, all zero; an error when the
    // memory cannot be had.
    static DecodedPicture Allocate(std::int32_t width, std::int32_t height);

    bool Failed() const { return m_error.kind != LoadFailure::kNone; }
    const LoadError& Error() const { return m_error; }

    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    std::size_t Stride() const { return m_stride; }
    std::size_t BlockSize() const { return m_stride * static_cast<std::size_t>(m_height); }
    // Row y counted from the top of the picture: width × 3 bytes, blue, green, red.
    std::uint8_t* TopDownRow(std::int64_t y) {
        return m_rows.get() + m_stride * static_cast<std::size_t>(m_height - 1 - y);
    }
    platform::LargeBlock TakeRows() { return std::move(m_rows); }

    // Resolution carried over into the information header, when the file gives one.
    PelsPerMeter m_resolution;
    // How the stored rows are turned from the picture as meant to be seen, when the file says
    // (image/ExifOrientation.h); CMyDIB turns them upright unless told to keep them.
    int m_orientation = 1;

private:
    LoadError m_error;
    platform::LargeBlock m_rows;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::size_t m_stride = 0;
};

// One pixel with alpha laid over white, rounded: a dither has no transparency.
inline std::uint8_t OverWhite(std::uint32_t value, std::uint32_t alpha) {
    return static_cast<std::uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

}  // namespace image
