// Error diffusion to a palette by one filter, made from the filter alone, on the rows of the
// error-conserving methods (ConservingRows.h): three planes, each pixel's three values clamped to
// the palette's box and decided together by the nearest colour, then each channel's error shared
// out on its own plane by the error-conserving rule. A method of this kind is a one-line call that
// names its filter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "halftone/ConservingRows.h"
#include "halftone/ConservingShares.h"
#include "halftone/DiffusionRows.h"
#include "halftone/LinearLight.h"
#include "halftone/LinearNearestColour.h"
#include "halftone/MethodOptions.h"
#include "halftone/NearestColour.h"
#include "halftone/PaletteMethods.h"
#include "halftone/RollingRows.h"
#include "halftone/RoundedRows.h"

namespace halftone {

// The scale values, errors and the nearest colour are measured on: the stored bytes, or linear
// light.
struct ByteScale {
    using Nearest = NearestColour;
    static std::int32_t Of(std::uint8_t byte) { return byte; }
};
struct LinearScale {
    using Nearest = LinearNearestColour;
    static std::int32_t Of(std::uint8_t byte) { return kSrgbToLinear16[byte]; }
};

inline bool NothingToDither(std::int32_t width, std::int32_t height, const PaletteOutput& out) {
    return width <= 0 || height <= 0 || out.palette == nullptr || out.palette->colours.empty();
}

// What every row of one diffusion reads: the lookup, the box and the colours on the scale, the
// colours written, and a channel's shares of an error, by the rule for any edge class and by a
// table for the interior's errors of the 8-bit scale (every error there, the clamp keeping them
// within ±255), so that the pixel loop spends no division there.
template <const auto& kFilter, typename Scale>
class PaletteShares {
public:
    using Shares = ConservingShares<kFilter>;

    PaletteShares(const PaletteOutput& out, std::int32_t strength)
        : m_written(&WrittenColours(out)),
          m_nearest(*out.palette),
          m_strength(strength),
          m_extras(&Shares::Extras()) {
        const PaletteBox box = BoxOf(*out.palette);
        for (int c = 0; c < 3; ++c) {
            m_lo[c] = Scale::Of(static_cast<std::uint8_t>(box.lo[c]));
            m_hi[c] = Scale::Of(static_cast<std::uint8_t>(box.hi[c]));
        }
        for (const Rgb& p : out.palette->colours)
            m_colours.insert(m_colours.end(), {Scale::Of(p.b), Scale::Of(p.g), Scale::Of(p.r)});
        for (int c = 0; c < Shares::kClasses; ++c) m_present[c] = Shares::Present(c);
        for (std::int32_t e = -kTabled; e <= kTabled; ++e)
            m_interior[e + kTabled] = Compute(e, Shares::kInterior);
    }

    // A channel's error e (before the strength): the share of x + 1 as right, of x + 2 as after,
    // and the plane entry for the rows below as error (ConservingShares::Entry).
    [[gnu::always_inline]] Quantized Interior(std::int32_t e) const {
        if (static_cast<std::uint32_t>(e + kTabled) <= 2u * kTabled) [[likely]]
            return m_interior[e + kTabled];
        return Compute(e, Shares::kInterior);
    }
    Quantized At(std::int32_t e, int edgeClass) const { return Compute(e, edgeClass); }

    std::int32_t Clamp(std::int64_t value, int c) const {
        return value < m_lo[c]   ? m_lo[c]
               : value > m_hi[c] ? m_hi[c]
                                 : static_cast<std::int32_t>(value);
    }
    std::int32_t Nearest(std::int32_t b, std::int32_t g, std::int32_t r) const {
        return m_nearest(b, g, r);
    }
    const std::int32_t* Colour(std::int32_t k) const {
        return m_colours.data() + 3 * static_cast<std::ptrdiff_t>(k);
    }
    const Rgb& Written(std::int32_t k) const { return (*m_written)[static_cast<std::size_t>(k)]; }

private:
    static constexpr std::int32_t kTabled = 255;

    Quantized Compute(std::int32_t error, int edgeClass) const {
        const std::int32_t e = StrengthError(error, m_strength);
        const std::uint32_t extra = m_extras->Extra(edgeClass, e);
        const std::uint32_t present = m_present[edgeClass];
        const auto share = [&](int t) {
            if ((present >> t & 1) == 0) return std::int32_t{0};
            return FloorDivide(e * kFilter.taps[t].weight, Shares::kD) +
                   static_cast<std::int32_t>(extra >> t & 1);
        };
        return {share(0), Shares::Entry(e, extra), 0, Shares::kRowTaps == 2 ? share(1) : 0};
    }

    const std::vector<Rgb>* m_written;
    typename Scale::Nearest m_nearest;
    std::int32_t m_strength;
    const typename Shares::Table* m_extras;
    std::int32_t m_lo[3], m_hi[3];
    std::vector<std::int32_t> m_colours;  // b, g, r of each colour on the scale
    std::uint32_t m_present[Shares::kClasses];
    Quantized m_interior[2 * kTabled + 1];
};

// One row's step: the pixels in three parts (InEdgeParts), the right-hand shares of the three
// channels carried in registers, each entry, once read, overwritten with what the rows below need
// of the pixel; then the next row's entries gathered whole from this row's and the row above's.
template <const auto& kFilter, typename Scale>
struct PaletteRow {
    const PaletteShares<kFilter, Scale>* shares;
    RowCarry<kFilter> carry[3]{};

    [[gnu::always_inline]] void operator()(const DiffusionRow<3, kFilter.RowsBelow()>& row) {
        using Shares = ConservingShares<kFilter>;
        const PaletteShares<kFilter, Scale>* d = shares;  // in a register: byte stores may alias
        std::uint8_t* const p = row.pixels;
        std::int32_t* const here0 = row.entries[0][0];
        std::int32_t* const here1 = row.entries[0][1];
        std::int32_t* const here2 = row.entries[0][2];
        RowCarry<kFilter> carry0 = carry[0], carry1 = carry[1], carry2 = carry[2];
        InEdgeParts<kFilter, 3>(
            row, row.first,
            row.end, [&](auto edge, std::int32_t a, std::int32_t b) __attribute__((always_inline)) {
                for (std::int32_t x = a; x < b; ++x) {
                    std::uint8_t* px = p + 3 * static_cast<std::ptrdiff_t>(x);
                    const std::int32_t v0 =
                        d->Clamp(Scale::Of(px[0]) + here0[x] + carry0.after + carry0.right, 0);
                    const std::int32_t v1 =
                        d->Clamp(Scale::Of(px[1]) + here1[x] + carry1.after + carry1.right, 1);
                    const std::int32_t v2 =
                        d->Clamp(Scale::Of(px[2]) + here2[x] + carry2.after + carry2.right, 2);
                    const std::int32_t k = d->Nearest(v0, v1, v2);
                    const Rgb& out = d->Written(k);
                    px[0] = out.b;
                    px[1] = out.g;
                    px[2] = out.r;
                    const std::int32_t* colour = d->Colour(k);
                    Quantized q0, q1, q2;
                    if constexpr (decltype(edge)::value) {
                        const int edgeClass = Shares::ClassOf(x, row.y, row.width, row.height);
                        q0 = d->At(v0 - colour[0], edgeClass);
                        q1 = d->At(v1 - colour[1], edgeClass);
                        q2 = d->At(v2 - colour[2], edgeClass);
                    } else {
                        q0 = d->Interior(v0 - colour[0]);
                        q1 = d->Interior(v1 - colour[1]);
                        q2 = d->Interior(v2 - colour[2]);
                    }
                    here0[x] = q0.error;
                    here1[x] = q1.error;
                    here2[x] = q2.error;
                    carry0.Push(q0);
                    carry1.Push(q1);
                    carry2.Push(q2);
                }
            });
        carry[0] = carry0;
        carry[1] = carry1;
        carry[2] = carry2;
        for (int c = 0; c < 3; ++c) SpreadRounded<kFilter, 3, Shares>(row, c);
    }
};

template <const auto& kFilter>
struct PaletteKernel {
    template <typename Scale>
    static Diffusion WholeOn(std::uint8_t* work, std::int32_t width, std::int32_t height,
                             const PaletteOutput& out, std::int32_t strength,
                             PlaneAllocator& planes) {
        const PaletteShares<kFilter, Scale> shares(out, strength);
        return DiffuseRows<kFilter, 3>(work, width, height, planes,
                                       [&] { return PaletteRow<kFilter, Scale>{&shares}; });
    }

    template <typename Scale>
    static std::unique_ptr<DiffusionStream> StreamOn(std::int32_t width, std::int32_t height,
                                                     const PaletteOutput& out,
                                                     std::int32_t strength, std::int32_t bandRows) {
        // The shares live in the stream; each row's step points at them.
        return RollRows<kFilter, 3>(width, height, bandRows,
                                    [shares = PaletteShares<kFilter, Scale>(out, strength)] {
                                        return PaletteRow<kFilter, Scale>{&shares};
                                    });
    }

    static Diffusion Whole(std::uint8_t* work, std::int32_t width, std::int32_t height,
                           const PaletteOutput& out, const MethodOptions& options,
                           PlaneAllocator& planes) {
        if (NothingToDither(width, height, out) || !IsStrength(options.strength))
            return Diffusion::kDone;
        if (options.linear)
            return WholeOn<LinearScale>(work, width, height, out, options.strength, planes);
        return WholeOn<ByteScale>(work, width, height, out, options.strength, planes);
    }

    static std::unique_ptr<DiffusionStream> Stream(std::int32_t width, std::int32_t height,
                                                   const PaletteOutput& out,
                                                   const MethodOptions& options,
                                                   std::int32_t bandRows) {
        if (NothingToDither(width, height, out) || !IsStrength(options.strength))
            return std::make_unique<UnchangedRows>();
        if (options.linear)
            return StreamOn<LinearScale>(width, height, out, options.strength, bandRows);
        return StreamOn<ByteScale>(width, height, out, options.strength, bandRows);
    }
};

}  // namespace halftone
