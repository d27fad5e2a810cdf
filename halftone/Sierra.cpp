// Sierra (three rows, 32nds) and Sierra Lite (two rows, quarters) error diffusion, with per-share
// rounding (see RoundedKernel.h).
#include <cstdint>

#include "halftone/DiffusionFilters.h"
#include "halftone/DiffusionStream.h"
#include "halftone/Halftone.h"
#include "halftone/RoundedKernel.h"
#include "halftone/ScanDiffusion.h"

namespace halftone {
namespace {

// With the serpentine scan or linear light the methods run on the scan, by these same rules:
// per-share floor, unclamped, the level rule at or below.
ScanMethod Scanned(const FilterTaps& filter, ScanOutput output, const MethodOptions& options,
                   std::int32_t levelCount = 0) {
    // Fills in what a ScanDiffuse or StreamScan call needs. The kBlackOrWhite callers leave
    // levelCount at 0, and the kLadder callers pass their own, so a new ladder caller has to name
    // it as the last argument.
    ScanMethod method;
    method.filter = filter;
    method.output = output;
    method.levelCount = levelCount;
    method.options = options;
    return method;
}

}  // namespace

// The caller picks where the planes come from and gets the outcome back as a Diffusion. The filter
// is a template argument, so each filter has its own instance of the kernel.
Diffusion SierraMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                     PlaneAllocator& planes) {
    return RoundedKernel<kSierra>::Mono(work, width, height, planes);
}

// Differs from SierraMono in the kernel's filter alone; the scanned overload further down must
// name the same filter through its Taps().
Diffusion SierraLiteMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                         PlaneAllocator& planes) {
    return RoundedKernel<kSierraLite>::Mono(work, width, height, planes);
}

// levelCount goes to the kernel as given; nothing in this function checks or clamps it.
Diffusion SierraRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                     std::int32_t levelCount, PlaneAllocator& planes) {
    return RoundedKernel<kSierra>::RgbN(work, width, height, levelCount, planes);
}

// The fourth argument selects the overload above that takes an allocator, so this is no recursion.
// The Diffusion is dropped on purpose: a caller that has to know the outcome passes an allocator
// itself.
void SierraMono(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    (void)SierraMono(work, width, height, SystemPlanes());
}

void SierraLiteMono(std::uint8_t* work, std::int32_t width, std::int32_t height) {
    (void)SierraLiteMono(work, width, height, SystemPlanes());
}

// Here the fifth argument, SystemPlanes(), is what leads to the overload that returns a Diffusion.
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

// levelCount and bandRows are neighbours of the same type, so swapping them still compiles; the
// level count comes first.
std::unique_ptr<DiffusionStream> StreamSierraRgbN(std::int32_t width, std::int32_t height,
                                                  std::int32_t levelCount, std::int32_t bandRows) {
    return RoundedKernel<kSierra>::StreamRgbN(width, height, levelCount, bandRows);
}

// With the options they take (see Scanned above).
Diffusion SierraMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                     const MethodOptions& options, PlaneAllocator& planes) {
    // Without options that ScansOwnRules reports, the call goes to the rounded kernel; otherwise
    // the generic scan runs with the same taps. Both paths draw on the caller's planes.
    if (!ScansOwnRules(options)) return SierraMono(work, width, height, planes);
    return ScanDiffuse(work, width, height,
                       Scanned(kSierra.Taps(), ScanOutput::kBlackOrWhite, options), planes);
}

Diffusion SierraLiteMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                         const MethodOptions& options, PlaneAllocator& planes) {
    if (!ScansOwnRules(options)) return SierraLiteMono(work, width, height, planes);
    return ScanDiffuse(work, width, height,
                       Scanned(kSierraLite.Taps(), ScanOutput::kBlackOrWhite, options), planes);
}

Diffusion SierraRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                     std::int32_t levelCount, const MethodOptions& options,
                     PlaneAllocator& planes) {
    // The ladder needs levelCount on both paths: as an argument of the kernel here, inside the
    // ScanMethod below.
    if (!ScansOwnRules(options)) return SierraRgbN(work, width, height, levelCount, planes);
    return ScanDiffuse(work, width, height,
                       Scanned(kSierra.Taps(), ScanOutput::kLadder, options, levelCount), planes);
}

std::unique_ptr<DiffusionStream> StreamSierraMono(std::int32_t width, std::int32_t height,
                                                  const MethodOptions& options,
                                                  std::int32_t bandRows) {
    // The same test and the same Scanned arguments as in SierraMono, so that the streamed and the
    // whole-image form choose alike; change the two together.
    if (!ScansOwnRules(options)) return StreamSierraMono(width, height, bandRows);
    // StreamScan is given no band height, so bandRows counts only on the kernel's path.
    return StreamScan(width, height, Scanned(kSierra.Taps(), ScanOutput::kBlackOrWhite, options));
}

std::unique_ptr<DiffusionStream> StreamSierraLiteMono(std::int32_t width, std::int32_t height,
                                                      const MethodOptions& options,
                                                      std::int32_t bandRows) {
    // Must stay in step with SierraLiteMono, kSierraLite included.
    if (!ScansOwnRules(options)) return StreamSierraLiteMono(width, height, bandRows);
    return StreamScan(width, height,
                      Scanned(kSierraLite.Taps(), ScanOutput::kBlackOrWhite, options));
}

std::unique_ptr<DiffusionStream> StreamSierraRgbN(std::int32_t width, std::int32_t height,
                                                  std::int32_t levelCount,
                                                  const MethodOptions& options,
                                                  std::int32_t bandRows) {
    // Must stay in step with SierraRgbN: kLadder, and the level count handed on along either path.
    if (!ScansOwnRules(options)) return StreamSierraRgbN(width, height, levelCount, bandRows);
    return StreamScan(width, height,
                      Scanned(kSierra.Taps(), ScanOutput::kLadder, options, levelCount));
}

}  // namespace halftone
