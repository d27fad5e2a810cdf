// The per-share rounding methods of one filter, made from the filter alone: black and white, and
// each channel to N levels, on the whole picture and as a stream (see RoundedRows.h). A method of
// this kind is a one-line call that names its filter. Another colour quantiser, one that decides
// a pixel's three channels at once, runs on the same rows through Colour and StreamColour.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "halftone/DiffusionRows.h"
#include "halftone/DiffusionStream.h"
#include "halftone/Halftone.h"
#include "halftone/Quantizers.h"
#include "halftone/RollingRows.h"
#include "halftone/RoundedRows.h"

namespace halftone {

template <const auto& kFilter>
struct RoundedKernel {
    static Diffusion Mono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                          PlaneAllocator& planes) {
        const auto quantize = MakeQuantizer<kFilter>(ThresholdRule{});
        return DiffuseRows<kFilter, 1>(work, width, height, planes,
                                       [&] { return RoundedMonoRow<kFilter>{&quantize}; });
    }

    static std::unique_ptr<DiffusionStream> StreamMono(std::int32_t width, std::int32_t height,
                                                       std::int32_t bandRows) {
        // The quantiser lives in the stream; each row's step points at it.
        return RollRows<kFilter, 1>(width, height, bandRows,
                                    [quantize = MakeQuantizer<kFilter>(ThresholdRule{})] {
                                        return RoundedMonoRow<kFilter>{&quantize};
                                    });
    }

    static Diffusion RgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                          std::int32_t levelCount, PlaneAllocator& planes) {
        const std::optional<LevelLadder> ladder = LadderOf(levelCount);
        if (!ladder) return Diffusion::kDone;
        const auto quantize = MakeQuantizer<kFilter>(LevelRule{*ladder});
        return Colour(work, width, height, planes, quantize);
    }

    static std::unique_ptr<DiffusionStream> StreamRgbN(std::int32_t width, std::int32_t height,
                                                       std::int32_t levelCount,
                                                       std::int32_t bandRows) {
        const std::optional<LevelLadder> ladder = LadderOf(levelCount);
        if (!ladder) return std::make_unique<UnchangedRows>();
        return StreamColour(width, height, bandRows, MakeQuantizer<kFilter>(LevelRule{*ladder}));
    }

    template <PixelQuantizer Q>
    static Diffusion Colour(std::uint8_t* work, std::int32_t width, std::int32_t height,
                            PlaneAllocator& planes, const Q& quantize) {
        return DiffuseRows<kFilter, 3>(work, width, height, planes,
                                       [&] { return RoundedRgbRow<kFilter, Q>{&quantize}; });
    }

    // The quantiser lives in the stream; each row's step points at it.
    template <PixelQuantizer Q>
    static std::unique_ptr<DiffusionStream> StreamColour(std::int32_t width, std::int32_t height,
                                                         std::int32_t bandRows, Q quantize) {
        return RollRows<kFilter, 3>(width, height, bandRows, [quantize = std::move(quantize)] {
            return RoundedRgbRow<kFilter, Q>{&quantize};
        });
    }
};

}  // namespace halftone
