// Error diffusion by any filter given as data, one pixel after another in scan order: the rows
// either all left to right, or serpentine, the odd rows right to left with every tap mirrored
// (dx becomes −dx, its table order kept). A row needs the whole row above before it can start,
// so the rows cannot overlap and this runs on the calling thread alone. It serves every option a
// method's tuned rows do not: the serpentine scan of every diffusion method, and linear light
// for the methods with their own share and level rules.
//
// The entries are a ring of the filter's rows (the pixel's row and those below it that the taps
// reach), so a stream keeps as little as the whole picture does: signed 32-bit where the errors
// are held (the 8-bit scale, and the clamped values in light), 64-bit for the own rules in light,
// whose errors grow without bound. The filters of DiffusionFilters.h each have their own loop,
// any other filter the data-driven one. The contract of Halftone.h holds otherwise: refused
// counts, strengths and palettes leave the picture as it is.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "halftone/DiffusionFilters.h"
#include "halftone/DiffusionStream.h"
#include "halftone/Halftone.h"
#include "halftone/MethodOptions.h"
#include "halftone/PaletteMethods.h"

namespace halftone {

// How an error is shared among the filter's targets.
enum class ScanShares {
    kScaled,      // error × weight in 256ths of the denominator, an entry read as entry >> 8
    kFloored,     // each share floor(error × weight / denominator) on its own
    kConserving,  // the error-conserving rule at the strength, the carried value clamped first
};

// What a pixel's value becomes. The carried value is clamped only under kConserving shares, as
// the methods with those shares define; the others keep their own rules, unclamped.
enum class ScanOutput {
    kBlackOrWhite,  // one plane: the gray of the three bytes, white from 128 (32768 in light)
    kThreshold,     // each byte on its own to 0 or 255, from 128 (32768 in light)
    kTable,         // each byte on its own: table[value cut to 0..255 >> shift], 8-bit only
    kLadder,        // each byte to the N-level ladder: its rung at or below (kScaled, kFloored:
                    // the floor ladder) or its nearest rung (kConserving)
    kPalette,       // the three bytes together to the nearest palette colour
};

struct ScanMethod {
    FilterTaps filter;
    ScanShares shares = ScanShares::kFloored;
    ScanOutput output = ScanOutput::kBlackOrWhite;
    std::int32_t levelCount = 0;          // kLadder
    std::span<const std::uint8_t> table;  // kTable: 2, 4, ... 256 values
    PaletteOutput palette{nullptr};       // kPalette
    // serpentine; linear (and luma, which in linear light the method takes itself; on the 8-bit
    // scale the picture is its luma gray already); strength, for kConserving shares.
    MethodOptions options;
};

// Whether a method with its own share and level rules runs on the scan rather than its tuned
// rows: with the serpentine scan, or in linear light.
constexpr bool ScansOwnRules(const MethodOptions& options) {
    return options.serpentine || options.linear;
}

// The whole picture; kNoMemory, the picture as it was, without room for the ring.
Diffusion ScanDiffuse(std::uint8_t* work, std::int32_t width, std::int32_t height,
                      const ScanMethod& method, PlaneAllocator& planes = SystemPlanes());

// The same as a stream of bands (DiffusionStream.h), null without room for the ring; a band may
// be any number of rows. The palette must outlive the stream.
std::unique_ptr<DiffusionStream> StreamScan(std::int32_t width, std::int32_t height,
                                            const ScanMethod& method);

}  // namespace halftone
