// Sierra (three rows, 32nds) and Sierra Lite (two rows, quarters) error diffusion, with per-share
// rounding (see RoundedKernel.h).
#include <cstdint>

#include "halftone/DiffusionFilters.h"
#include "halftone/DiffusionStream.h"
#include "halftone/Halftone.h"
#include "halftone/RoundedKernel.h"

namespace halftone {

Diffusion SierraMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                     PlaneAllocator& planes) {
    return RoundedKernel<kSierra>::Mono(work, width, height, planes);
}

Diffusion SierraLiteMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                         PlaneAllocator& planes) {
    return RoundedKernel<kSierraLite>::Mono(work, width, height, planes);
}

Diffusion SierraRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                     std::int32_t levelCount, PlaneAllocator& planes) {
    return RoundedKernel<kSierra>::RgbN(work, width, height, levelCount, planes);
}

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
    return RoundedKernel<kSierra>::StreamMono(width, height, bandRows);
}

std::unique_ptr<DiffusionStream> StreamSierraLiteMono(std::int32_t width, std::int32_t height,
                                                      std::int32_t bandRows) {
    return RoundedKernel<kSierraLite>::StreamMono(width, height, bandRows);
}

std::unique_ptr<DiffusionStream> StreamSierraRgbN(std::int32_t width, std::int32_t height,
                                                  std::int32_t levelCount, std::int32_t bandRows) {
    return RoundedKernel<kSierra>::StreamRgbN(width, height, levelCount, bandRows);
}

}  // namespace halftone
