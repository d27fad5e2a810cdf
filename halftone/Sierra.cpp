// Sierra (three rows, 32nds) and Sierra Lite (two rows, quarters) error diffusion, with per-share
// rounding (see RoundedRows.h).
#include <cstdint>

#include "halftone/DiffusionFilters.h"
#include "halftone/DiffusionRows.h"
#include "halftone/DiffusionStream.h"
#include "halftone/Halftone.h"
#include "halftone/Quantizers.h"
#include "halftone/RollingRows.h"
#include "halftone/RoundedRows.h"

namespace halftone {
namespace {

// Binds each filter to a quantiser and a row step, and hands them to one of two drivers:
// DiffuseRows, which works on the caller's pixels with planes from an allocator, or RollRows,
// which gives back a stream. Both drivers take a factory instead of a finished step, because a
// step holds the right-hand carries and a new one starts with them at zero. The steps point at the
// quantiser and do not own it, so it must outlive them. The overloads without an allocator forward
// to those with one.
template <const auto& kFilter>
Diffusion DiffuseMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                      PlaneAllocator& planes) {
    const auto quantize = MakeQuantizer<kFilter>(ThresholdRule{});
    // The factory refers to the quantiser in this frame, so no step it makes may be kept after the
    // call returns.
    return DiffuseRows<kFilter, 1>(work, width, height, planes,
                                   [&] { return RoundedMonoRow<kFilter>{&quantize}; });
}

template <const auto& kFilter>
std::unique_ptr<DiffusionStream> StreamMono(std::int32_t width, std::int32_t height,
                                            std::int32_t bandRows) {
    // The quantiser lives in the stream; each row's step points at it.
    return RollRows<kFilter, 1>(width, height, bandRows,
                                [quantize = MakeQuantizer<kFilter>(ThresholdRule{})] {
                                    // The address is taken when the factory runs, not when it is
                                    // built, so it is that of the copy inside the closure where it
                                    // finally rests.
                                    return RoundedMonoRow<kFilter>{&quantize};
                                });
}

}  // namespace

Diffusion SierraMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                     PlaneAllocator& planes) {
    return DiffuseMono<kSierra>(work, width, height, planes);
}

Diffusion SierraLiteMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                         PlaneAllocator& planes) {
    return DiffuseMono<kSierraLite>(work, width, height, planes);
}

Diffusion SierraRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                     std::int32_t levelCount, PlaneAllocator& planes) {
    const std::optional<Levels> levels = LevelsOf(levelCount);
    // With a level count that LevelsOf turns down there is nothing to quantise to: the pixels stay
    // as they are and no plane is asked for.
    if (!levels) return Diffusion::kDone;
    const auto quantize = MakeQuantizer<kSierra>(LevelRule{*levels});
    return DiffuseRows<kSierra, 3>(work, width, height, planes,
                                   [&] { return RoundedRgbRow<kSierra>{&quantize}; });
}

// The Diffusion result is dropped here; a caller that needs it passes an allocator itself.
void SierraMono(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    (void)SierraMono(work, width, height, SystemPlanes());
}

void SierraLiteMono(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    (void)SierraLiteMono(work, width, height, SystemPlanes());
}

void SierraRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                std::int32_t levelCount) {
    (void)SierraRgbN(work, width, height, levelCount, SystemPlanes());
}

// The same row steps over rolling rows (see RollingRows.h).
std::unique_ptr<DiffusionStream> StreamSierraMono(std::int32_t width, std::int32_t height,
                                                  std::int32_t bandRows) {
    return StreamMono<kSierra>(width, height, bandRows);
}

std::unique_ptr<DiffusionStream> StreamSierraLiteMono(std::int32_t width, std::int32_t height,
                                                      std::int32_t bandRows) {
    return StreamMono<kSierraLite>(width, height, bandRows);
}

std::unique_ptr<DiffusionStream> StreamSierraRgbN(std::int32_t width, std::int32_t height,
                                                  std::int32_t levelCount, std::int32_t bandRows) {
    const std::optional<Levels> levels = LevelsOf(levelCount);
    // This matches the kDone return of SierraRgbN: a refused level count still yields a stream,
    // not null.
    if (!levels) return std::make_unique<UnchangedRows>();
    // The levels are copied into the quantiser and that into the closure, since the locals are
    // gone once the stream is returned.
    return RollRows<kSierra, 3>(width, height, bandRows,
                                [quantize = MakeQuantizer<kSierra>(LevelRule{*levels})] {
                                    return RoundedRgbRow<kSierra>{&quantize};
                                });
}

}  // namespace halftone
