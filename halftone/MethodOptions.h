// The options a render may give a method. Each is off (or full) by default, and with the defaults
// every method writes the bytes of its own definition; a method reads only the options it takes.
#pragma once

#include <cstdint>

namespace halftone {

inline constexpr std::int32_t kFullStrength = 100;

struct MethodOptions {
    // The percentage of each error the error-conserving methods share out, 0..100: the error
    // shared is round(error × strength / 100), the rest dropped. Outside 0..100 those methods
    // leave the picture unchanged.
    std::int32_t strength = kFullStrength;
    // A black-and-white method's gray by luminance, (77 R + 150 G + 29 B + 128) >> 8, instead of
    // the truncated mean, so that green and blue no longer come out alike.
    bool luma = false;
    // Values, errors and shares measured in 16-bit linear light (LinearLight.h) rather than on
    // the stored bytes, so that the result keeps the light of the original.
    bool linear = false;
    // Odd rows scanned from right to left with the filter mirrored, which breaks up the diagonal
    // drift of a one-way scan.
    bool serpentine = false;
    friend bool operator==(const MethodOptions&, const MethodOptions&) = default;
};

constexpr bool IsStrength(std::int32_t strength) {
    return strength >= 0 && strength <= kFullStrength;
}

}  // namespace halftone
