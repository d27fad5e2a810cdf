// The diffusions run on the rows every diffusion method shares (DiffusionRows.h): a wavefront on
// the pool in use, a few rows of each plane whatever the height (PaletteKernel.h).
#include "halftone/PaletteMethods.h"

#include <algorithm>

#include "halftone/BlueNoiseMask.h"
#include "halftone/ConservingShares.h"
#include "halftone/DiffusionFilters.h"
#include "halftone/LinearLight.h"
#include "halftone/LinearNearestColour.h"
#include "halftone/NearestColour.h"
#include "halftone/PaletteKernel.h"
#include "halftone/ThresholdTables.h"

namespace halftone {
namespace {

// Turns packed three-byte pixels, blue first, into colours of a palette by nearest match,
// threshold offset or error diffusion. The nearest and ordered methods leave early when
// NothingToDither says so, then walk the picture in place, get a palette index for each pixel and
// write the entry WrittenColours holds at that index. The ordered ones first fill a tile of
// offsets scaled by the palette's spread. Each diffusion hands its filter to PaletteKernel, for a
// whole picture or as a stream. FloydSteinbergConserving stands apart and works out the shares of
// a single error.
void Put(std::uint8_t* p, const Rgb& colour) {
    p[0] = colour.b;
    p[1] = colour.g;
    p[2] = colour.r;
}

// Each pixel its nearest colour of the value offset by its threshold's offset; offset(x, y) for
// x within one tile's width.
template <int kTile, typename Offset>
void OrderedPalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                    const PaletteOutput& out, const Offset& offset) {
    // This must come before the palette is dereferenced and the lookup is built.
    if (NothingToDither(width, height, out)) return;
    // Built once for the whole picture and asked for each pixel. It matches against the palette
    // itself, even when device colours are written.
    const NearestColour nearest(*out.palette);
    // The index found in the palette is used unchanged here. That holds because WrittenColours
    // picks the device list only when it is as long as the colour list.
    const std::vector<Rgb>& written = WrittenColours(out);
    // work moves on by three bytes a pixel and is never reset at a row's start, so rows must
    // follow each other without padding.
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x, work += 3) {
            // The tile repeats from the top-left pixel: with a 16-wide tile, x = 18 reads column
            // 2.
            const std::int32_t o = offset(x % kTile, y % kTile);
            // Each byte is clamped on its own after the shared offset, which keeps the lookup's
            // inputs in 0..255. With an offset of 32, bytes 250, 100, 20 are looked up as 255,
            // 132, 52.
            const std::int32_t k =
                nearest(std::clamp(work[0] + o, 0, 255), std::clamp(work[1] + o, 0, 255),
                        std::clamp(work[2] + o, 0, 255));
            Put(work, written[static_cast<std::size_t>(k)]);
        }
}

// Scale supplies both the lookup type and Of, which converts a byte to the units that lookup
// measures in, so the two must stay paired. Only the comparison uses those units; the colours
// written are the palette's bytes.
template <typename Scale>
void NearestOn(std::uint8_t* work, std::size_t pixels, const PaletteOutput& out) {
    const typename Scale::Nearest nearest(*out.palette);
    const std::vector<Rgb>& written = WrittenColours(out);
    // No position is needed here, so the picture is treated as one run of pixels.
    for (std::size_t i = 0; i < pixels; ++i, work += 3)
        Put(work, written[static_cast<std::size_t>(
                      nearest(Scale::Of(work[0]), Scale::Of(work[1]), Scale::Of(work[2])))]);
}

}  // namespace

// Takes the kernel's sharing rule for one pixel, given which neighbours exist. With all four
// present, an error of 10 has floors 4, 1, 3, 0 and remainders 6, 14, 2, 10; the two units missing
// from 10 go to lower left and lower right, giving 4, 2, 3, 1.
FloydSteinbergShares FloydSteinbergConserving(std::int32_t error, bool right, bool left,
                                              bool below) {
    using Shares = ConservingShares<kFloydSteinberg>;
    // A pixel with just that room: one column to either side, one row below, or none.
    const std::int32_t x = left ? 1 : 0;
    // Describes the smallest picture with that room. With both sides open the pixel is column 1 of
    // 3; with only the right open it is column 0 of 2; a closed bottom makes the picture one row
    // high.
    const std::uint32_t present =
        Shares::Present(Shares::ClassOf(x, 0, x + (right ? 2 : 1), below ? 2 : 1));
    // The units depend on which targets are present, so this must use the same mask as the loop
    // below. With only the right present, an error of 10 makes up round(70 / 16) = 4, which its
    // floor already reaches, so no unit is added.
    const std::uint32_t extra = Shares::ExtraUnits(error, present);
    FloydSteinbergShares out{{0, 0, 0, 0}};
    // Bit t of both masks stands for tap t of the filter. Floors round down for negative errors
    // too: an error of -1 gives four floors of -1, and three added units bring the sum back to -1.
    for (int t = 0; t < 4; ++t)
        if ((present >> t & 1) != 0)
            out.share[t] = FloorDivide(error * kFloydSteinberg.taps[t].weight, Shares::kD) +
                           static_cast<std::int32_t>(extra >> t & 1);
    return out;
}

void NearestPalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                    const PaletteOutput& out, const MethodOptions& options) {
    if (NothingToDither(width, height, out)) return;
    // Both factors are widened before multiplying, since a product such as 50000 × 50000 does not
    // fit in 32 bits.
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The scale is chosen once per picture, so the pixel loop carries no test for it.
    if (options.linear)
        NearestOn<LinearScale>(work, pixels, out);
    else
        NearestOn<ByteScale>(work, pixels, out);
}

void OrderedPalette16x16(std::uint8_t* work, std::int32_t width, std::int32_t height,
                         const PaletteOutput& out) {
    // SpreadOf reads the palette, so the check inside OrderedPalette would come too late.
    if (NothingToDither(width, height, out)) return;
    const std::int32_t spread = SpreadOf(*out.palette);
    std::int32_t offset[16][16];
    // The table is indexed x first, and the lambda below must keep that order. With a spread of
    // 64, a threshold of 0 gives an offset of 32, 128 gives 0 and 192 gives -16, so low thresholds
    // brighten and high ones darken.
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y) offset[x][y] = ((128 - kThreshold16x16[x][y]) * spread) >> 8;
    OrderedPalette<16>(work, width, height, out,
                       [&](std::int32_t x, std::int32_t y) { return offset[x][y]; });
}

void BlueNoisePalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                      const PaletteOutput& out) {
    if (NothingToDither(width, height, out)) return;
    const std::int32_t spread = SpreadOf(*out.palette);
    std::vector<std::int32_t> offset(kBlueNoiseSize * kBlueNoiseSize);
    // Mask entries go through BlueNoiseThreshold first, which puts them on the scale that is
    // centred on 128. The shift rounds down, also for negative products.
    for (std::size_t i = 0; i < offset.size(); ++i)
        offset[i] = ((128 - BlueNoiseThreshold(kBlueNoise64x64[i])) * spread) >> 8;
    // This table is flat and row by row, unlike the x-first table of the 16 × 16 method.
    OrderedPalette<kBlueNoiseSize>(work, width, height, out, [&](std::int32_t x, std::int32_t y) {
        return offset[static_cast<std::size_t>(kBlueNoiseSize * y + x)];
    });
}

// Linear light and strength travel inside options. The filter is a template argument, so each
// filter gets its own instance of the kernel.
Diffusion FloydSteinbergPalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                const PaletteOutput& out, const MethodOptions& options,
                                PlaneAllocator& planes) {
    return PaletteKernel<kFloydSteinberg>::Whole(work, width, height, out, options, planes);
}

// No pixels are passed at creation, only the size and the band limit. The output holds a bare
// pointer to the palette, so copying it does not keep the palette alive.
std::unique_ptr<DiffusionStream> StreamFloydSteinbergPalette(std::int32_t width,
                                                             std::int32_t height,
                                                             const PaletteOutput& out,
                                                             const MethodOptions& options,
                                                             std::int32_t bandRows) {
    return PaletteKernel<kFloydSteinberg>::Stream(width, height, out, options, bandRows);
}

Diffusion SierraPalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                        const PaletteOutput& out, const MethodOptions& options,
                        PlaneAllocator& planes) {
    return PaletteKernel<kSierra>::Whole(work, width, height, out, options, planes);
}

std::unique_ptr<DiffusionStream> StreamSierraPalette(std::int32_t width, std::int32_t height,
                                                     const PaletteOutput& out,
                                                     const MethodOptions& options,
                                                     std::int32_t bandRows) {
    return PaletteKernel<kSierra>::Stream(width, height, out, options, bandRows);
}

Diffusion SierraLitePalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                            const PaletteOutput& out, const MethodOptions& options,
                            PlaneAllocator& planes) {
    return PaletteKernel<kSierraLite>::Whole(work, width, height, out, options, planes);
}

std::unique_ptr<DiffusionStream> StreamSierraLitePalette(std::int32_t width, std::int32_t height,
                                                         const PaletteOutput& out,
                                                         const MethodOptions& options,
                                                         std::int32_t bandRows) {
    return PaletteKernel<kSierraLite>::Stream(width, height, out, options, bandRows);
}

Diffusion JarvisJudiceNinkePalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                   const PaletteOutput& out, const MethodOptions& options,
                                   PlaneAllocator& planes) {
    return PaletteKernel<kJarvisJudiceNinke>::Whole(work, width, height, out, options, planes);
}

std::unique_ptr<DiffusionStream> StreamJarvisJudiceNinkePalette(std::int32_t width,
                                                                std::int32_t height,
                                                                const PaletteOutput& out,
                                                                const MethodOptions& options,
                                                                std::int32_t bandRows) {
    return PaletteKernel<kJarvisJudiceNinke>::Stream(width, height, out, options, bandRows);
}

Diffusion StuckiPalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                        const PaletteOutput& out, const MethodOptions& options,
                        PlaneAllocator& planes) {
    return PaletteKernel<kStucki>::Whole(work, width, height, out, options, planes);
}

std::unique_ptr<DiffusionStream> StreamStuckiPalette(std::int32_t width, std::int32_t height,
                                                     const PaletteOutput& out,
                                                     const MethodOptions& options,
                                                     std::int32_t bandRows) {
    return PaletteKernel<kStucki>::Stream(width, height, out, options, bandRows);
}

Diffusion BurkesPalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                        const PaletteOutput& out, const MethodOptions& options,
                        PlaneAllocator& planes) {
    return PaletteKernel<kBurkes>::Whole(work, width, height, out, options, planes);
}

std::unique_ptr<DiffusionStream> StreamBurkesPalette(std::int32_t width, std::int32_t height,
                                                     const PaletteOutput& out,
                                                     const MethodOptions& options,
                                                     std::int32_t bandRows) {
    return PaletteKernel<kBurkes>::Stream(width, height, out, options, bandRows);
}

// As six eighths of the error are passed on, an error of 80 at full strength spreads 60 inside the
// picture and drops 20.
Diffusion AtkinsonPalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                          const PaletteOutput& out, const MethodOptions& options,
                          PlaneAllocator& planes) {
    return PaletteKernel<kAtkinson>::Whole(work, width, height, out, options, planes);
}

std::unique_ptr<DiffusionStream> StreamAtkinsonPalette(std::int32_t width, std::int32_t height,
                                                       const PaletteOutput& out,
                                                       const MethodOptions& options,
                                                       std::int32_t bandRows) {
    return PaletteKernel<kAtkinson>::Stream(width, height, out, options, bandRows);
}

Diffusion TwoRowSierraPalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                              const PaletteOutput& out, const MethodOptions& options,
                              PlaneAllocator& planes) {
    return PaletteKernel<kTwoRowSierra>::Whole(work, width, height, out, options, planes);
}

// The stream and the whole-picture call above must name the same filter, as in each pair here, or
// the two forms of one method would give different pictures.
std::unique_ptr<DiffusionStream> StreamTwoRowSierraPalette(std::int32_t width, std::int32_t height,
                                                           const PaletteOutput& out,
                                                           const MethodOptions& options,
                                                           std::int32_t bandRows) {
    return PaletteKernel<kTwoRowSierra>::Stream(width, height, out, options, bandRows);
}

}  // namespace halftone
