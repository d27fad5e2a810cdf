// The error-conserving methods, each a call that names its filter (see ConservingKernel.h).
#include "halftone/ConservingMethods.h"

#include "halftone/ConservingKernel.h"
#include "halftone/DiffusionFilters.h"

namespace halftone {

// Binds six diffusion filters to the shared template ConservingKernel, so each function here only
// forwards its arguments to one instantiation. The whole-picture functions rewrite work in place
// and take scratch planes from the caller's allocator; their Stream twins return a DiffusionStream
// that the caller owns. The kernel checks the strength and level count, then picks the serpentine
// scan, linear light or the 8-bit scale from the options. A twin must name the same filter as its
// partner, or the streamed picture would differ from the whole one.
Diffusion JarvisJudiceNinkeMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                const MethodOptions& options, PlaneAllocator& planes) {
    // Mono tests the strength first, and a bad one returns kDone with work untouched, so kDone
    // alone does not prove that anything was dithered. Serpentine is tested before linear, and the
    // scan receives the whole options, linear among them.
    return ConservingKernel<kJarvisJudiceNinke>::Mono(work, width, height, options, planes);
}

// A bad strength still yields a stream, UnchangedRows, rather than a null pointer. The quantiser
// is held by the stream itself, because each row's step keeps a pointer to it.
std::unique_ptr<DiffusionStream> StreamJarvisJudiceNinkeMono(std::int32_t width,
                                                             std::int32_t height,
                                                             const MethodOptions& options,
                                                             std::int32_t bandRows) {
    // bandRows matters only for the overlapping rows of the plain scan; with serpentine set,
    // StreamScan is called without it.
    return ConservingKernel<kJarvisJudiceNinke>::StreamMono(width, height, options, bandRows);
}

// On the 8-bit scale a pixel of 100, 120, 140 starts at its mean, 120. With nothing carried in it
// turns black and leaves an error of 120, of which strength 50 shares out 60. At 128 it would turn
// white, with an error of -127.
Diffusion StuckiMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                     const MethodOptions& options, PlaneAllocator& planes) {
    return ConservingKernel<kStucki>::Mono(work, width, height, options, planes);
}

std::unique_ptr<DiffusionStream> StreamStuckiMono(std::int32_t width, std::int32_t height,
                                                  const MethodOptions& options,
                                                  std::int32_t bandRows) {
    return ConservingKernel<kStucki>::StreamMono(width, height, options, bandRows);
}

Diffusion BurkesMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                     const MethodOptions& options, PlaneAllocator& planes) {
    // With options.linear each call builds a new quantiser and fills its tables for every clamped
    // light value before the first row, a fixed cost that weighs most on small pictures.
    return ConservingKernel<kBurkes>::Mono(work, width, height, options, planes);
}

std::unique_ptr<DiffusionStream> StreamBurkesMono(std::int32_t width, std::int32_t height,
                                                  const MethodOptions& options,
                                                  std::int32_t bandRows) {
    return ConservingKernel<kBurkes>::StreamMono(width, height, options, bandRows);
}

// Six eighths of the error move on, so an error of 80 at full strength passes 60 to the neighbours
// and drops 20.
Diffusion AtkinsonMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                       const MethodOptions& options, PlaneAllocator& planes) {
    return ConservingKernel<kAtkinson>::Mono(work, width, height, options, planes);
}

std::unique_ptr<DiffusionStream> StreamAtkinsonMono(std::int32_t width, std::int32_t height,
                                                    const MethodOptions& options,
                                                    std::int32_t bandRows) {
    return ConservingKernel<kAtkinson>::StreamMono(width, height, options, bandRows);
}

Diffusion TwoRowSierraMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                           const MethodOptions& options, PlaneAllocator& planes) {
    return ConservingKernel<kTwoRowSierra>::Mono(work, width, height, options, planes);
}

std::unique_ptr<DiffusionStream> StreamTwoRowSierraMono(std::int32_t width, std::int32_t height,
                                                        const MethodOptions& options,
                                                        std::int32_t bandRows) {
    return ConservingKernel<kTwoRowSierra>::StreamMono(width, height, options, bandRows);
}

// RgbN needs a ladder from LadderOf as well as a valid strength; without either it returns kDone
// and leaves work as it was. The three channels are then quantised independently, each with its
// own error.
Diffusion JarvisJudiceNinkeRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                std::int32_t levelCount, const MethodOptions& options,
                                PlaneAllocator& planes) {
    return ConservingKernel<kJarvisJudiceNinke>::RgbN(work, width, height, levelCount, options,
                                                      planes);
}

std::unique_ptr<DiffusionStream> StreamJarvisJudiceNinkeRgbN(std::int32_t width,
                                                             std::int32_t height,
                                                             std::int32_t levelCount,
                                                             const MethodOptions& options,
                                                             std::int32_t bandRows) {
    return ConservingKernel<kJarvisJudiceNinke>::StreamRgbN(width, height, levelCount, options,
                                                            bandRows);
}

// levelCount counts steps, not outputs: 4 with a step of 64 gives the five bytes 0, 64, 128, 192
// and 255. A value of 224 is 32 above 192 but 31 below 255, so it becomes 255, while 32, midway
// between 0 and 64, falls to 0.
Diffusion StuckiRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                     std::int32_t levelCount, const MethodOptions& options,
                     PlaneAllocator& planes) {
    return ConservingKernel<kStucki>::RgbN(work, width, height, levelCount, options, planes);
}

std::unique_ptr<DiffusionStream> StreamStuckiRgbN(std::int32_t width, std::int32_t height,
                                                  std::int32_t levelCount,
                                                  const MethodOptions& options,
                                                  std::int32_t bandRows) {
    return ConservingKernel<kStucki>::StreamRgbN(width, height, levelCount, options, bandRows);
}

Diffusion BurkesRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                     std::int32_t levelCount, const MethodOptions& options,
                     PlaneAllocator& planes) {
    return ConservingKernel<kBurkes>::RgbN(work, width, height, levelCount, options, planes);
}

// A level count without a ladder gives UnchangedRows here, matching the untouched picture of
// BurkesRgbN.
std::unique_ptr<DiffusionStream> StreamBurkesRgbN(std::int32_t width, std::int32_t height,
                                                  std::int32_t levelCount,
                                                  const MethodOptions& options,
                                                  std::int32_t bandRows) {
    return ConservingKernel<kBurkes>::StreamRgbN(width, height, levelCount, options, bandRows);
}

// A carried value is clamped before its rung is chosen, so with a top of 255 a value of 300 counts
// as 255 and leaves no error; the excess 45 is lost.
Diffusion AtkinsonRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                       std::int32_t levelCount, const MethodOptions& options,
                       PlaneAllocator& planes) {
    return ConservingKernel<kAtkinson>::RgbN(work, width, height, levelCount, options, planes);
}

std::unique_ptr<DiffusionStream> StreamAtkinsonRgbN(std::int32_t width, std::int32_t height,
                                                    std::int32_t levelCount,
                                                    const MethodOptions& options,
                                                    std::int32_t bandRows) {
    return ConservingKernel<kAtkinson>::StreamRgbN(width, height, levelCount, options, bandRows);
}

Diffusion TwoRowSierraRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                           std::int32_t levelCount, const MethodOptions& options,
                           PlaneAllocator& planes) {
    return ConservingKernel<kTwoRowSierra>::RgbN(work, width, height, levelCount, options, planes);
}

// The arguments width, height, levelCount and bandRows share one integer type, so a swapped pair
// would compile without complaint.
std::unique_ptr<DiffusionStream> StreamTwoRowSierraRgbN(std::int32_t width, std::int32_t height,
                                                        std::int32_t levelCount,
                                                        const MethodOptions& options,
                                                        std::int32_t bandRows) {
    return ConservingKernel<kTwoRowSierra>::StreamRgbN(width, height, levelCount, options,
                                                       bandRows);
}

// In linear light the rungs keep the same bytes, but the nearest is judged by their light values,
// so the switch between two rungs need not lie midway between their bytes.
Diffusion SierraLiteRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                         std::int32_t levelCount, const MethodOptions& options,
                         PlaneAllocator& planes) {
    return ConservingKernel<kSierraLite>::RgbN(work, width, height, levelCount, options, planes);
}

std::unique_ptr<DiffusionStream> StreamSierraLiteRgbN(std::int32_t width, std::int32_t height,
                                                      std::int32_t levelCount,
                                                      const MethodOptions& options,
                                                      std::int32_t bandRows) {
    return ConservingKernel<kSierraLite>::StreamRgbN(width, height, levelCount, options, bandRows);
}

}  // namespace halftone
