// A picture's rows packed as they come, a band at a time, into what PackPicture makes of the whole:
// so that a result is never held whole at 3 bytes a pixel when its colours are known beforehand.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "image/PackedForm.h"
#include "surface/PackedPicture.h"

namespace image {

class RowPacker {
public:
    // For width × height rows, packed meanwhile in the form of possible, the colours they can hold
    // (pipeline::PossibleColours), with values, the channel values they can take, past 256 of
    // them; held as they are without possible, or from the first row outside its form. Throws
    // std::bad_alloc.
    RowPacker(std::int32_t width, std::int32_t height,
              const std::optional<PictureColours>& possible, const ChannelValues& values);

    // The next count rows (top-down, width × 3 bytes each). Throws std::bad_alloc.
    void Add(const std::uint8_t* work, std::int32_t count);
    // Once every row has been added: PackPicture's result for the rows, byte for byte. Throws
    // std::bad_alloc.
    surface::PackedPicture Finish();
    // After Finish, how many colours the rows hold.
    std::uint32_t Colours() const { return m_colours; }

private:
    // Every row so far unpacked into the work image's own bytes, and the rest held so.
    void Hold();

    std::int32_t m_width, m_height;
    std::int32_t m_rows = 0;           // added so far
    std::optional<PackedForm> m_form;  // none once held as they are
    surface::PackedPicture m_packed;
    std::uint32_t m_colours = 0;
};

}  // namespace image
