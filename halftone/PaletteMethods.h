// The methods that dither to a palette: each pixel's three bytes decide together which palette
// colour it gets (halftone/NearestColour.h), and the colour written is that colour, or with
// device colours asked for, the device colour of its index.
//
// The contract of halftone/Halftone.h holds. A palette without colours leaves the picture as it is.
#pragma once

#include <cstdint>
#include <memory>

#include "halftone/DiffusionStream.h"
#include "halftone/Halftone.h"
#include "halftone/Palette.h"

namespace halftone {

// What to write for each index: the palette's own colours, or its device colours (when it has
// them).
struct PaletteOutput {
    const Palette* palette;
    bool device = false;
};

// Each pixel its nearest colour, no dithering.
void NearestPalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                    const PaletteOutput& out);

// The pixel offset by ((128 − t) × spread) >> 8, t the 16 × 16 matrix's threshold at its place
// (anchored at the top-left pixel), the same offset on all three bytes, cut to 0..255, then its
// nearest colour.
void OrderedPalette16x16(std::uint8_t* work, std::int32_t width, std::int32_t height,
                         const PaletteOutput& out);

// Floyd–Steinberg to a palette: the carried value clamped to the palette's box, the error of the
// clamped value against the chosen colour shared out so that the shares add up to the part
// passed on (the largest remainders get the units the floors leave), on each byte's own plane.
Diffusion FloydSteinbergPalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                const PaletteOutput& out, PlaneAllocator& planes = SystemPlanes());

// The same as a stream of bands of at most bandRows rows (see DiffusionStream.h); null without
// memory for its rows. The palette must outlive the stream.
std::unique_ptr<DiffusionStream> StreamFloydSteinbergPalette(std::int32_t width,
                                                             std::int32_t height,
                                                             const PaletteOutput& out,
                                                             std::int32_t bandRows);

// The shares of an error e' among the Floyd–Steinberg targets that lie inside the picture, in
// the filter's order (right, lower left, below, lower right; absent targets get 0): P =
// round(e' × K / 16) for the weights K present, the floors of e' × k / 16 each, and the units
// left to make up P to the largest remainders, ties to the first.
struct FloydSteinbergShares {
    std::int32_t share[4];
};
FloydSteinbergShares FloydSteinbergConserving(std::int32_t error, bool right, bool left,
                                              bool below);

}  // namespace halftone
