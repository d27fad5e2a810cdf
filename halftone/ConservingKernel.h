// The error-conserving methods of one filter, made from the filter alone: black and white, and
// each channel to N levels by the nearest rung, on the whole picture and as a stream. A method of
// this kind is a one-line call that names its filter.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "halftone/ConservingQuantizer.h"
#include "halftone/ConservingRows.h"
#include "halftone/DiffusionRows.h"
#include "halftone/DiffusionStream.h"
#include "halftone/Halftone.h"
#include "halftone/MethodOptions.h"
#include "halftone/RollingRows.h"

namespace halftone {

template <const auto& kFilter>
struct ConservingKernel {
    using MonoQuantizer = ConservingQuantizer<kFilter, BlackOrWhite>;
    using RungQuantizer = ConservingQuantizer<kFilter, NearestRung>;

    static Diffusion Mono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                          const MethodOptions& options, PlaneAllocator& planes) {
        if (!IsStrength(options.strength)) return Diffusion::kDone;
        const MonoQuantizer quantize(BlackOrWhite{}, options.strength);
        return DiffuseRows<kFilter, 1>(work, width, height, planes, [&] {
            return ConservingMonoRow<kFilter, MonoQuantizer>{&quantize};
        });
    }

    static std::unique_ptr<DiffusionStream> StreamMono(std::int32_t width, std::int32_t height,
                                                       const MethodOptions& options,
                                                       std::int32_t bandRows) {
        if (!IsStrength(options.strength)) return std::make_unique<UnchangedRows>();
        // The quantiser lives in the stream; each row's step points at it.
        return RollRows<kFilter, 1>(width, height, bandRows,
                                    [quantize = MonoQuantizer(BlackOrWhite{}, options.strength)] {
                                        return ConservingMonoRow<kFilter, MonoQuantizer>{&quantize};
                                    });
    }

    static Diffusion RgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                          std::int32_t levelCount, const MethodOptions& options,
                          PlaneAllocator& planes) {
        const std::optional<LevelLadder> ladder = LadderOf(levelCount);
        if (!ladder || !IsStrength(options.strength)) return Diffusion::kDone;
        const RungQuantizer quantize(NearestRung{*ladder}, options.strength);
        return DiffuseRows<kFilter, 3>(work, width, height, planes, [&] {
            return ConservingRgbRow<kFilter, RungQuantizer>{&quantize};
        });
    }

    static std::unique_ptr<DiffusionStream> StreamRgbN(std::int32_t width, std::int32_t height,
                                                       std::int32_t levelCount,
                                                       const MethodOptions& options,
                                                       std::int32_t bandRows) {
        const std::optional<LevelLadder> ladder = LadderOf(levelCount);
        if (!ladder || !IsStrength(options.strength)) return std::make_unique<UnchangedRows>();
        return RollRows<kFilter, 3>(
            width, height, bandRows,
            [quantize = RungQuantizer(NearestRung{*ladder}, options.strength)] {
                return ConservingRgbRow<kFilter, RungQuantizer>{&quantize};
            });
    }
};

}  // namespace halftone
