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

    // A colour on the scale, b, g, r, and the bytes written for it: one load's reach.
    struct Colour {
        std::int32_t value[3];
        std::uint8_t byte[3];
    };

    // A channel's error e (before the strength): the share of x + 1 as right, of x + 2 as after,
    // and the plane entry for the rows below as error (ConservingShares::Entry); a quarter less
    // to load than a Quantized.
    struct Share {
        std::int64_t right;
        std::int32_t error;
        std::int32_t after;
        Quantized AsQuantized() const { return {right, error, 0, after}; }
    };

    // The box and the tables' addresses as a row step holds them, in registers: its byte stores
    // may alias anything, so through the object each would be loaded again for every pixel.
    struct Held {
        typename Scale::Nearest::Held nearest;
        const Colour* colours;
        const Share* interior;  // at error 0
        const PaletteShares* shares;
        std::int32_t lo[3], hi[3];

        std::int32_t Clamp(std::int64_t value, int c) const {
            return value < lo[c] ? lo[c] : value > hi[c] ? hi[c] : static_cast<std::int32_t>(value);
        }
        [[gnu::always_inline]] Share Interior(std::int32_t e) const {
            if (static_cast<std::uint32_t>(e + kTabled) <= 2u * kTabled) [[likely]]
                return interior[e];
            return shares->Compute(e, Shares::kInterior);
        }
        Share At(std::int32_t e, int edgeClass) const { return shares->Compute(e, edgeClass); }
    };

    PaletteShares(const PaletteOutput& out, std::int32_t strength)
        : m_nearest(*out.palette), m_strength(strength), m_extras(&Shares::Extras()) {
        const PaletteBox box = BoxOf(*out.palette);
        for (int c = 0; c < 3; ++c) {
            m_lo[c] = Scale::Of(static_cast<std::uint8_t>(box.lo[c]));
            m_hi[c] = Scale::Of(static_cast<std::uint8_t>(box.hi[c]));
        }
        const std::vector<Rgb>& written = WrittenColours(out);
        for (std::size_t k = 0; k < out.palette->colours.size(); ++k) {
            const Rgb& p = out.palette->colours[k];
            const Rgb& w = written[k];
            m_colours.push_back(
                {{Scale::Of(p.b), Scale::Of(p.g), Scale::Of(p.r)}, {w.b, w.g, w.r}});
        }
        for (int c = 0; c < Shares::kClasses; ++c) m_present[c] = Shares::Present(c);
        for (std::int32_t e = -kTabled; e <= kTabled; ++e)
            m_interior[e + kTabled] = Compute(e, Shares::kInterior);
    }

    Held Hold() const {
        return {m_nearest.Hold(),
                m_colours.data(),
                m_interior + kTabled,
                this,
                {m_lo[0], m_lo[1], m_lo[2]},
                {m_hi[0], m_hi[1], m_hi[2]}};
    }

private:
    static constexpr std::int32_t kTabled = 255;

    Share Compute(std::int32_t error, int edgeClass) const {
        const std::int32_t e = StrengthError(error, m_strength);
        const std::uint32_t extra = m_extras->Extra(edgeClass, e);
        const std::uint32_t present = m_present[edgeClass];
        const auto share = [&](int t) {
            if ((present >> t & 1) == 0) return std::int32_t{0};
            return FloorDivide(e * kFilter.taps[t].weight, Shares::kD) +
                   static_cast<std::int32_t>(extra >> t & 1);
        };
        return {share(0), Shares::Entry(e, extra), Shares::kRowTaps == 2 ? share(1) : 0};
    }

    typename Scale::Nearest m_nearest;
    std::int32_t m_strength;
    const typename Shares::Table* m_extras;
    std::int32_t m_lo[3], m_hi[3];
    std::vector<Colour> m_colours;
    std::uint32_t m_present[Shares::kClasses];
    Share m_interior[2 * kTabled + 1];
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
        using Share = typename PaletteShares<kFilter, Scale>::Share;
        const typename PaletteShares<kFilter, Scale>::Held d = shares->Hold();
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
                        d.Clamp(Scale::Of(px[0]) + here0[x] + carry0.after + carry0.right, 0);
                    const std::int32_t v1 =
                        d.Clamp(Scale::Of(px[1]) + here1[x] + carry1.after + carry1.right, 1);
                    const std::int32_t v2 =
                        d.Clamp(Scale::Of(px[2]) + here2[x] + carry2.after + carry2.right, 2);
                    const auto& colour = d.colours[d.nearest(v0, v1, v2)];
                    px[0] = colour.byte[0];
                    px[1] = colour.byte[1];
                    px[2] = colour.byte[2];
                    Share q0, q1, q2;
                    if constexpr (decltype(edge)::value) {
                        const int edgeClass = Shares::ClassOf(x, row.y, row.width, row.height);
                        q0 = d.At(v0 - colour.value[0], edgeClass);
                        q1 = d.At(v1 - colour.value[1], edgeClass);
                        q2 = d.At(v2 - colour.value[2], edgeClass);
                    } else {
                        q0 = d.Interior(v0 - colour.value[0]);
                        q1 = d.Interior(v1 - colour.value[1]);
                        q2 = d.Interior(v2 - colour.value[2]);
                    }
                    here0[x] = q0.error;
                    here1[x] = q1.error;
                    here2[x] = q2.error;
                    carry0.Push(q0.AsQuantized());
                    carry1.Push(q1.AsQuantized());
                    carry2.Push(q2.AsQuantized());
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
