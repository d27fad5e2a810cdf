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
#include "halftone/ScanDiffusion.h"

namespace halftone {

template <const auto& kFilter>
struct ConservingKernel {
    // Black and white by rule (BlackOrWhite or LinearBlackOrWhite).
    template <typename Rule>
    static Diffusion MonoBy(std::uint8_t* work, std::int32_t width, std::int32_t height, Rule rule,
                            std::int32_t strength, PlaneAllocator& planes) {
        using Q = ConservingQuantizer<kFilter, Rule>;
        const Q quantize(rule, strength);
        return DiffuseRows<kFilter, 1>(work, width, height, planes,
                                       [&] { return ConservingMonoRow<kFilter, Q>{&quantize}; });
    }

    template <typename Rule>
    static std::unique_ptr<DiffusionStream> StreamMonoBy(std::int32_t width, std::int32_t height,
                                                         Rule rule, std::int32_t strength,
                                                         std::int32_t bandRows) {
        using Q = ConservingQuantizer<kFilter, Rule>;
        // The quantiser lives in the stream; each row's step points at it.
        return RollRows<kFilter, 1>(width, height, bandRows, [quantize = Q(rule, strength)] {
            return ConservingMonoRow<kFilter, Q>{&quantize};
        });
    }

    template <typename Rule>
    static Diffusion RgbBy(std::uint8_t* work, std::int32_t width, std::int32_t height, Rule rule,
                           std::int32_t strength, PlaneAllocator& planes) {
        using Q = ConservingQuantizer<kFilter, Rule>;
        const Q quantize(rule, strength);
        return DiffuseRows<kFilter, 3>(work, width, height, planes,
                                       [&] { return ConservingRgbRow<kFilter, Q>{&quantize}; });
    }

    template <typename Rule>
    static std::unique_ptr<DiffusionStream> StreamRgbBy(std::int32_t width, std::int32_t height,
                                                        Rule rule, std::int32_t strength,
                                                        std::int32_t bandRows) {
        using Q = ConservingQuantizer<kFilter, Rule>;
        return RollRows<kFilter, 3>(width, height, bandRows, [quantize = Q(rule, strength)] {
            return ConservingRgbRow<kFilter, Q>{&quantize};
        });
    }

    // The serpentine scan runs on the scan of ScanDiffusion.h, by these same rules: a row there
    // needs the whole row above, so the rows cannot overlap as they do here.
    static ScanMethod Scanned(ScanOutput output, std::int32_t levelCount,
                              const MethodOptions& options) {
        ScanMethod method;
        method.filter = kFilter.Taps();
        method.shares = ScanShares::kConserving;
        method.output = output;
        method.levelCount = levelCount;
        method.options = options;
        return method;
    }

    // On the 8-bit scale the luma option has already turned the picture to its luma gray (the
    // mean of which is that gray); in linear light the rule takes the linear luma itself.
    static Diffusion Mono(std::uint8_t* work, std::int32_t width, std::int32_t height,
                          const MethodOptions& options, PlaneAllocator& planes) {
        if (!IsStrength(options.strength)) return Diffusion::kDone;
        if (options.serpentine)
            return ScanDiffuse(work, width, height, Scanned(ScanOutput::kBlackOrWhite, 0, options),
                               planes);
        if (options.linear)
            return MonoBy(work, width, height, LinearBlackOrWhite{options.luma}, options.strength,
                          planes);
        return MonoBy(work, width, height, BlackOrWhite{}, options.strength, planes);
    }

    static std::unique_ptr<DiffusionStream> StreamMono(std::int32_t width, std::int32_t height,
                                                       const MethodOptions& options,
                                                       std::int32_t bandRows) {
        if (!IsStrength(options.strength)) return std::make_unique<UnchangedRows>();
        if (options.serpentine)
            return StreamScan(width, height, Scanned(ScanOutput::kBlackOrWhite, 0, options));
        if (options.linear)
            return StreamMonoBy(width, height, LinearBlackOrWhite{options.luma}, options.strength,
                                bandRows);
        return StreamMonoBy(width, height, BlackOrWhite{}, options.strength, bandRows);
    }

    static Diffusion RgbN(std::uint8_t* work, std::int32_t width, std::int32_t height,
                          std::int32_t levelCount, const MethodOptions& options,
                          PlaneAllocator& planes) {
        const std::optional<LevelLadder> ladder = LadderOf(levelCount);
        if (!ladder || !IsStrength(options.strength)) return Diffusion::kDone;
        if (options.serpentine)
            return ScanDiffuse(work, width, height,
                               Scanned(ScanOutput::kLadder, levelCount, options), planes);
        if (options.linear)
            return RgbBy(work, width, height, LinearNearestRung{*ladder}, options.strength, planes);
        return RgbBy(work, width, height, NearestRung{*ladder}, options.strength, planes);
    }

    static std::unique_ptr<DiffusionStream> StreamRgbN(std::int32_t width, std::int32_t height,
                                                       std::int32_t levelCount,
                                                       const MethodOptions& options,
                                                       std::int32_t bandRows) {
        const std::optional<LevelLadder> ladder = LadderOf(levelCount);
        if (!ladder || !IsStrength(options.strength)) return std::make_unique<UnchangedRows>();
        if (options.serpentine)
            return StreamScan(width, height, Scanned(ScanOutput::kLadder, levelCount, options));
        if (options.linear)
            return StreamRgbBy(width, height, LinearNearestRung{*ladder}, options.strength,
                               bandRows);
        return StreamRgbBy(width, height, NearestRung{*ladder}, options.strength, bandRows);
    }
};

}  // namespace halftone
