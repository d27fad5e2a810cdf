// A palette: the colours a palette method may write, in the order their indices follow, and for
// a measured palette the colours its device's driver expects at the same indices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halftone {

struct Rgb {
    std::uint8_t r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr std::size_t kMaxPaletteColours = 256;

struct Palette {
    std::string name;          // a built-in name, or the file it was read from
    std::vector<Rgb> colours;  // 1..256, duplicates kept: a tie goes to the lowest index
    std::vector<Rgb> device;   // empty, or one for each colour
    friend bool operator==(const Palette&, const Palette&) = default;
};

// Per byte position (0 blue, 1 green, 2 red), the least and greatest value of the colours: the
// clamp of the diffusion methods keeps every value inside it, so every error stays within it.
struct PaletteBox {
    std::int32_t lo[3], hi[3];
};
PaletteBox BoxOf(const Palette& palette);

// 1 plus the largest gap between two consecutive distinct values of one channel, at most 256:
// the ordered methods' offset spans one such gap.
std::int32_t SpreadOf(const Palette& palette);

// Byte position c of a colour: 0 blue, 1 green, 2 red, as in the work image.
inline std::int32_t Channel(const Rgb& colour, int c) {
    return c == 0 ? colour.b : c == 1 ? colour.g : colour.r;
}

}  // namespace halftone
