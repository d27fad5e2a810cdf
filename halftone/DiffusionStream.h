// The diffusion methods fed a picture a band of rows at a time, for pictures too large to hold:
// the same row steps as the whole-picture methods, with each plane's entries kept only for the
// rows its filter reaches (a few rows instead of the whole picture), so the same bytes come out.
#pragma once

#include <cstdint>
#include <memory>

#include "halftone/MethodOptions.h"

namespace halftone {

class DiffusionStream {
public:
    virtual ~DiffusionStream() = default;

    // Rewrites the picture's next count rows in place: top-down, width × 3 bytes each, one after
    // the other at rows. The bands together are the picture's height rows, in order; rows past
    // the last are left alone.
    virtual void Rows(std::uint8_t* rows, std::int32_t count) = 0;
};

// A stream for a width × height picture whose Rows calls bring at most bandRows rows each (more
// are taken in parts), or null when its rows cannot be had: bandRows and the rows below that the
// filter reaches, per plane. A band's rows run as a wavefront on the pool in use, as the
// whole-picture methods' rows do. A level count the method refuses gives a stream that leaves
// every row as it is, as the method would.
std::unique_ptr<DiffusionStream> StreamFloydSteinbergMono(std::int32_t width, std::int32_t height,
                                                          std::int32_t bandRows);
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb3Bit(std::int32_t width,
                                                             std::int32_t height,
                                                             std::int32_t bandRows);
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb6Bit(std::int32_t width,
                                                             std::int32_t height,
                                                             std::int32_t bandRows);
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb9Bit(std::int32_t width,
                                                             std::int32_t height,
                                                             std::int32_t bandRows);
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb12Bit(std::int32_t width,
                                                              std::int32_t height,
                                                              std::int32_t bandRows);
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb15Bit(std::int32_t width,
                                                              std::int32_t height,
                                                              std::int32_t bandRows);
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb18Bit(std::int32_t width,
                                                              std::int32_t height,
                                                              std::int32_t bandRows);
std::unique_ptr<DiffusionStream> StreamSierraMono(std::int32_t width, std::int32_t height,
                                                  std::int32_t bandRows);
std::unique_ptr<DiffusionStream> StreamSierraLiteMono(std::int32_t width, std::int32_t height,
                                                      std::int32_t bandRows);
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgbN(std::int32_t width, std::int32_t height,
                                                          std::int32_t levelCount,
                                                          std::int32_t bandRows);
std::unique_ptr<DiffusionStream> StreamSierraRgbN(std::int32_t width, std::int32_t height,
                                                  std::int32_t levelCount, std::int32_t bandRows);

// The same with the options of the whole-picture functions (Halftone.h); on the scan, bandRows
// does not matter.
std::unique_ptr<DiffusionStream> StreamFloydSteinbergMono(std::int32_t width, std::int32_t height,
                                                          const MethodOptions& options,
                                                          std::int32_t bandRows);
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb3Bit(std::int32_t width,
                                                             std::int32_t height,
                                                             const MethodOptions& options,
                                                             std::int32_t bandRows);
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb6Bit(std::int32_t width,
                                                             std::int32_t height,
                                                             const MethodOptions& options,
                                                             std::int32_t bandRows);
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb9Bit(std::int32_t width,
                                                             std::int32_t height,
                                                             const MethodOptions& options,
                                                             std::int32_t bandRows);
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb12Bit(std::int32_t width,
                                                              std::int32_t height,
                                                              const MethodOptions& options,
                                                              std::int32_t bandRows);
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb15Bit(std::int32_t width,
                                                              std::int32_t height,
                                                              const MethodOptions& options,
                                                              std::int32_t bandRows);
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgb18Bit(std::int32_t width,
                                                              std::int32_t height,
                                                              const MethodOptions& options,
                                                              std::int32_t bandRows);
std::unique_ptr<DiffusionStream> StreamFloydSteinbergRgbN(std::int32_t width, std::int32_t height,
                                                          std::int32_t levelCount,
                                                          const MethodOptions& options,
                                                          std::int32_t bandRows);
std::unique_ptr<DiffusionStream> StreamSierraMono(std::int32_t width, std::int32_t height,
                                                  const MethodOptions& options,
                                                  std::int32_t bandRows);
std::unique_ptr<DiffusionStream> StreamSierraLiteMono(std::int32_t width, std::int32_t height,
                                                      const MethodOptions& options,
                                                      std::int32_t bandRows);
std::unique_ptr<DiffusionStream> StreamSierraRgbN(std::int32_t width, std::int32_t height,
                                                  std::int32_t levelCount,
                                                  const MethodOptions& options,
                                                  std::int32_t bandRows);

}  // namespace halftone
