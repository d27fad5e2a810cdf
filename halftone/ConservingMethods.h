// The error-conserving diffusion methods: black and white, and each channel to N levels by the
// nearest rung, each by its filter (DiffusionFilters.h). They clamp the value they carry to the
// output range and share out round(error × strength / 100) by the error-conserving rule
// (ConservingShares.h); a strength outside 0..100, like a level count outside 1..256, leaves the
// picture unchanged. Otherwise the common contract of Halftone.h holds, and the streams are those
// of DiffusionStream.h.
#pragma once

#include <cstdint>
#include <memory>

#include "halftone/DiffusionStream.h"
#include "halftone/Halftone.h"
#include "halftone/MethodOptions.h"

namespace halftone {

// Jarvis–Judice–Ninke, black and white.
Diffusion JarvisJudiceNinkeMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                const MethodOptions& options = {},
                                PlaneAllocator& planes = SystemPlanes());
std::unique_ptr<DiffusionStream> StreamJarvisJudiceNinkeMono(std::int32_t width,
                                                             std::int32_t height,
                                                             const MethodOptions& options,
                                                             std::int32_t bandRows);

// Stucki, black and white.
Diffusion StuckiMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                     const MethodOptions& options = {}, PlaneAllocator& planes = SystemPlanes());
std::unique_ptr<DiffusionStream> StreamStuckiMono(std::int32_t width, std::int32_t height,
                                                  const MethodOptions& options,
                                                  std::int32_t bandRows);

// Burkes, black and white.
Diffusion BurkesMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                     const MethodOptions& options = {}, PlaneAllocator& planes = SystemPlanes());
std::unique_ptr<DiffusionStream> StreamBurkesMono(std::int32_t width, std::int32_t height,
                                                  const MethodOptions& options,
                                                  std::int32_t bandRows);

// Atkinson (six eighths passed on), black and white.
Diffusion AtkinsonMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                       const MethodOptions& options = {}, PlaneAllocator& planes = SystemPlanes());
std::unique_ptr<DiffusionStream> StreamAtkinsonMono(std::int32_t width, std::int32_t height,
                                                    const MethodOptions& options,
                                                    std::int32_t bandRows);

// two-row Sierra, black and white.
Diffusion TwoRowSierraMono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                           const MethodOptions& options = {},
                           PlaneAllocator& planes = SystemPlanes());
std::unique_ptr<DiffusionStream> StreamTwoRowSierraMono(std::int32_t width, std::int32_t height,
                                                        const MethodOptions& options,
                                                        std::int32_t bandRows);

// Jarvis–Judice–Ninke, each channel to N levels.
Diffusion JarvisJudiceNinkeRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                std::int32_t levelCount, const MethodOptions& options = {},
                                PlaneAllocator& planes = SystemPlanes());
std::unique_ptr<DiffusionStream> StreamJarvisJudiceNinkeRgbN(std::int32_t width,
                                                             std::int32_t height,
                                                             std::int32_t levelCount,
                                                             const MethodOptions& options,
                                                             std::int32_t bandRows);

// Stucki, each channel to N levels.
Diffusion StuckiRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                     std::int32_t levelCount, const MethodOptions& options = {},
                     PlaneAllocator& planes = SystemPlanes());
std::unique_ptr<DiffusionStream> StreamStuckiRgbN(std::int32_t width, std::int32_t height,
                                                  std::int32_t levelCount,
                                                  const MethodOptions& options,
                                                  std::int32_t bandRows);

// Burkes, each channel to N levels.
Diffusion BurkesRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                     std::int32_t levelCount, const MethodOptions& options = {},
                     PlaneAllocator& planes = SystemPlanes());
std::unique_ptr<DiffusionStream> StreamBurkesRgbN(std::int32_t width, std::int32_t height,
                                                  std::int32_t levelCount,
                                                  const MethodOptions& options,
                                                  std::int32_t bandRows);

// Atkinson (six eighths passed on), each channel to N levels.
Diffusion AtkinsonRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                       std::int32_t levelCount, const MethodOptions& options = {},
                       PlaneAllocator& planes = SystemPlanes());
std::unique_ptr<DiffusionStream> StreamAtkinsonRgbN(std::int32_t width, std::int32_t height,
                                                    std::int32_t levelCount,
                                                    const MethodOptions& options,
                                                    std::int32_t bandRows);

// two-row Sierra, each channel to N levels.
Diffusion TwoRowSierraRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                           std::int32_t levelCount, const MethodOptions& options = {},
                           PlaneAllocator& planes = SystemPlanes());
std::unique_ptr<DiffusionStream> StreamTwoRowSierraRgbN(std::int32_t width, std::int32_t height,
                                                        std::int32_t levelCount,
                                                        const MethodOptions& options,
                                                        std::int32_t bandRows);

// Sierra Lite, each channel to N levels.
Diffusion SierraLiteRgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                         std::int32_t levelCount, const MethodOptions& options = {},
                         PlaneAllocator& planes = SystemPlanes());
std::unique_ptr<DiffusionStream> StreamSierraLiteRgbN(std::int32_t width, std::int32_t height,
                                                      std::int32_t levelCount,
                                                      const MethodOptions& options,
                                                      std::int32_t bandRows);

}  // namespace halftone
