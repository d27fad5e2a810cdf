// The methods that dither to a palette: each pixel's three bytes decide together which palette
// colour it gets (halftone/NearestColour.h, or LinearNearestColour.h in linear light), and the
// colour written is that colour, or with device colours asked for, the device colour of its index.
//
// The contract of halftone/Halftone.h holds. A palette without colours leaves the picture as it is.
// A method reads only the options it takes: linear light for the nearest colour and the
// diffusions, the strength for the diffusions; a strength outside 0..100 leaves the picture as it
// is.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "halftone/DiffusionStream.h"
#include "halftone/Halftone.h"
#include "halftone/MethodOptions.h"
#include "halftone/Palette.h"

namespace halftone {

// What to write for each index: the palette's own colours, or its device colours (when it has
// them).
struct PaletteOutput {
    const Palette* palette;
    bool device = false;
};

// The colours written for each index.
inline const std::vector<Rgb>& WrittenColours(const PaletteOutput& out) {
    return out.device && out.palette->device.size() == out.palette->colours.size()
               ? out.palette->device
               : out.palette->colours;
}

// Each pixel its nearest colour, no dithering; in linear light, measured there.
void NearestPalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                    const PaletteOutput& out, const MethodOptions& options = {});

// The pixel offset by ((128 − t) × spread) >> 8, t the threshold at its place (anchored at the
// top-left pixel), the same offset on all three bytes, cut to 0..255, then its nearest colour: t
// of the 16 × 16 matrix, or of the 64 × 64 blue-noise mask (BlueNoiseMask.h).
void OrderedPalette16x16(std::uint8_t* work, std::int32_t width, std::int32_t height,
                         const PaletteOutput& out);
void BlueNoisePalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                      const PaletteOutput& out);

// Error diffusion to a palette, one function and one stream per filter (DiffusionFilters.h): the
// carried value clamped to the palette's box, the error of the clamped value against the chosen
// colour, at the strength asked for, shared out by the error-conserving rule
// (ConservingShares.h) on each byte's own plane. The streams deliver bands of at most bandRows
// rows (see DiffusionStream.h); null without memory for their rows. The palette must outlive the
// stream.

// Floyd–Steinberg.
Diffusion FloydSteinbergPalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                const PaletteOutput& out, const MethodOptions& options = {},
                                PlaneAllocator& planes = SystemPlanes());
std::unique_ptr<DiffusionStream> StreamFloydSteinbergPalette(std::int32_t width,
                                                             std::int32_t height,
                                                             const PaletteOutput& out,
                                                             const MethodOptions& options,
                                                             std::int32_t bandRows);

// Sierra (three rows).
Diffusion SierraPalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                        const PaletteOutput& out, const MethodOptions& options = {},
                        PlaneAllocator& planes = SystemPlanes());
std::unique_ptr<DiffusionStream> StreamSierraPalette(std::int32_t width, std::int32_t height,
                                                     const PaletteOutput& out,
                                                     const MethodOptions& options,
                                                     std::int32_t bandRows);

// Sierra Lite.
Diffusion SierraLitePalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                            const PaletteOutput& out, const MethodOptions& options = {},
                            PlaneAllocator& planes = SystemPlanes());
std::unique_ptr<DiffusionStream> StreamSierraLitePalette(std::int32_t width, std::int32_t height,
                                                         const PaletteOutput& out,
                                                         const MethodOptions& options,
                                                         std::int32_t bandRows);

// Jarvis–Judice–Ninke.
Diffusion JarvisJudiceNinkePalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                   const PaletteOutput& out, const MethodOptions& options = {},
                                   PlaneAllocator& planes = SystemPlanes());
std::unique_ptr<DiffusionStream> StreamJarvisJudiceNinkePalette(std::int32_t width,
                                                                std::int32_t height,
                                                                const PaletteOutput& out,
                                                                const MethodOptions& options,
                                                                std::int32_t bandRows);

// Stucki.
Diffusion StuckiPalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                        const PaletteOutput& out, const MethodOptions& options = {},
                        PlaneAllocator& planes = SystemPlanes());
std::unique_ptr<DiffusionStream> StreamStuckiPalette(std::int32_t width, std::int32_t height,
                                                     const PaletteOutput& out,
                                                     const MethodOptions& options,
                                                     std::int32_t bandRows);

// Burkes.
Diffusion BurkesPalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                        const PaletteOutput& out, const MethodOptions& options = {},
                        PlaneAllocator& planes = SystemPlanes());
std::unique_ptr<DiffusionStream> StreamBurkesPalette(std::int32_t width, std::int32_t height,
                                                     const PaletteOutput& out,
                                                     const MethodOptions& options,
                                                     std::int32_t bandRows);

// Atkinson (six eighths passed on).
Diffusion AtkinsonPalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                          const PaletteOutput& out, const MethodOptions& options = {},
                          PlaneAllocator& planes = SystemPlanes());
std::unique_ptr<DiffusionStream> StreamAtkinsonPalette(std::int32_t width, std::int32_t height,
                                                       const PaletteOutput& out,
                                                       const MethodOptions& options,
                                                       std::int32_t bandRows);

// two-row Sierra.
Diffusion TwoRowSierraPalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                              const PaletteOutput& out, const MethodOptions& options = {},
                              PlaneAllocator& planes = SystemPlanes());
std::unique_ptr<DiffusionStream> StreamTwoRowSierraPalette(std::int32_t width, std::int32_t height,
                                                           const PaletteOutput& out,
                                                           const MethodOptions& options,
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
