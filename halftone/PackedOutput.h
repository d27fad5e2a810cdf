// The bytes of a row from plane entries that hold error × 256 + output: the output is the low
// byte of each entry. Used by the diffusion rows that write their bytes after the row's chain.
#pragma once

#include <cstdint>

namespace halftone {

// Each pixel of the row p gets its entry's output in all three bytes.
void WriteGrayFromPacked(std::uint8_t* p, const std::int32_t* packed, std::int32_t width);

// Each pixel of the row p gets the outputs of the three planes' entries, in that order.
void WriteRgbFromPacked(std::uint8_t* p, const std::int32_t* packed0, const std::int32_t* packed1,
                        const std::int32_t* packed2, std::int32_t width);

}  // namespace halftone
