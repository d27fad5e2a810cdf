// The error-conserving share rule of the newer diffusion methods. A pixel passes on
// P = round(e × K / D) of its error e, K the weights of its targets inside the picture: each
// target gets floor(e × k / D), and the P − (their sum) units left go one each to the targets
// with the largest remainders, the earlier in tap order first on equal ones. So the shares add
// up to P, each lies within one unit of its ideal e × k / D, and none has the other sign.
//
// Which targets get a unit depends only on which targets exist, the sign of e (P rounds halves
// away from zero) and e mod D, so it is a table, built once per filter. Which targets exist
// depends only on how near the pixel is to the left, right and bottom edges, up to the filter's
// reach: a handful of edge classes, the interior one of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "halftone/DiffusionFilters.h"

namespace halftone {

// round(a / d), d > 0, halves away from zero.
constexpr std::int32_t RoundDivide(std::int32_t a, std::int32_t d) {
    return a < 0 ? -((2 * -a + d) / (2 * d)) : (2 * a + d) / (2 * d);
}

// floor(a / d), d > 0.
constexpr std::int32_t FloorDivide(std::int32_t a, std::int32_t d) {
    const std::int32_t q = a / d;
    return a % d < 0 ? q - 1 : q;
}

// The error shared out at strength percent, 0..100.
constexpr std::int32_t StrengthError(std::int32_t error, std::int32_t strength) {
    return strength == 100 ? error : RoundDivide(error * strength, 100);
}

// The taps of filter (at most 16) that get one unit more than floor(e × k / D), bit t for tap t,
// among those present (bit t of present), worked out by the rule itself: for code that takes its
// filter at run time, and the tables below.
constexpr std::uint32_t ConservingExtraUnits(const FilterTaps& filter, std::int32_t error,
                                             std::uint32_t present) {
    const int taps = static_cast<int>(filter.taps.size());
    const std::int32_t d = filter.denominator;
    std::int32_t weights = 0, bases = 0;
    std::int32_t remainder[16] = {};
    for (int t = 0; t < taps; ++t) {
        if ((present >> t & 1) == 0) continue;
        const std::int32_t product = error * filter.taps[t].weight;
        const std::int32_t base = FloorDivide(product, d);
        weights += filter.taps[t].weight;
        bases += base;
        remainder[t] = product - base * d;
    }
    const std::int32_t units = RoundDivide(error * weights, d) - bases;
    std::uint32_t extra = 0;
    for (int t = 0; t < taps; ++t) {
        if ((present >> t & 1) == 0) continue;
        int ahead = 0;  // targets that take a unit before this one
        for (int u = 0; u < taps; ++u)
            if ((present >> u & 1) != 0 &&
                (remainder[u] > remainder[t] || (remainder[u] == remainder[t] && u < t)))
                ++ahead;
        if (ahead < units) extra |= 1u << t;
    }
    return extra;
}

template <const auto& kFilter>
struct ConservingShares {
    static constexpr std::int32_t kD = kFilter.denominator;
    static constexpr int kTaps = static_cast<int>(kFilter.kTaps);

    static constexpr int RowTaps() {
        int n = 0;
        for (const Tap& t : kFilter.taps) n += t.dy == 0 ? 1 : 0;
        return n;
    }
    static constexpr std::int32_t MostLeft() {
        std::int32_t n = 0;
        for (const Tap& t : kFilter.taps) n = -t.dx > n ? -t.dx : n;
        return n;
    }
    static constexpr std::int32_t MostRight() {
        std::int32_t n = 0;
        for (const Tap& t : kFilter.taps) n = t.dx > n ? t.dx : n;
        return n;
    }

    // The taps on the pixel's own row, first in tap order: x + 1 and perhaps x + 2.
    static constexpr int kRowTaps = RowTaps();
    static constexpr int kBelowTaps = kTaps - kRowTaps;
    static constexpr std::int32_t kLeft = MostLeft(), kRight = MostRight();
    static constexpr std::int32_t kDown = kFilter.RowsBelow();
    static constexpr int kClasses = (kLeft + 1) * (kRight + 1) * (kDown + 1);
    static constexpr int kInterior = kClasses - 1;

    static_assert(kFilter.InTableOrder() && kFilter.LandsAhead() && kTaps <= 16);
    static_assert(kRowTaps >= 1 && kRowTaps <= 2 && kFilter.taps[0].dx == 1 &&
                  (kRowTaps == 1 || kFilter.taps[1].dx == 2));

    // The edge class of pixel (x, y): its room to the left, right and below, each up to the reach.
    static int ClassOf(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
        const auto upTo = [](std::int32_t room, std::int32_t most) {
            return room < most ? room : most;
        };
        return (upTo(x, kLeft) * (kRight + 1) + upTo(width - 1 - x, kRight)) * (kDown + 1) +
               upTo(height - 1 - y, kDown);
    }

    // The taps whose targets exist in a class, bit t for tap t.
    static constexpr std::uint32_t Present(int edgeClass) {
        const std::int32_t down = edgeClass % (kDown + 1);
        const std::int32_t right = edgeClass / (kDown + 1) % (kRight + 1);
        const std::int32_t left = edgeClass / (kDown + 1) / (kRight + 1);
        std::uint32_t present = 0;
        for (int t = 0; t < kTaps; ++t) {
            const Tap& tap = kFilter.taps[t];
            if (-tap.dx <= left && tap.dx <= right && tap.dy <= down) present |= 1u << t;
        }
        return present;
    }

    // The taps that get one unit more than floor(e × k / D), bit t for tap t.
    static constexpr std::uint32_t ExtraUnits(std::int32_t error, std::uint32_t present) {
        return ConservingExtraUnits(kFilter.Taps(), error, present);
    }

    // ExtraUnits by table: for a class, the sign of the error and its remainder mod D.
    class Table {
    public:
        Table() : m_extra(static_cast<std::size_t>(kClasses) * 2 * kD) {
            for (int c = 0; c < kClasses; ++c)
                for (std::int32_t r = 0; r < kD; ++r) {
                    // Representatives of either sign with remainder r.
                    m_extra[Index(c, false, r)] =
                        static_cast<std::uint16_t>(ExtraUnits(r - kD, Present(c)));
                    m_extra[Index(c, true, r)] =
                        static_cast<std::uint16_t>(ExtraUnits(r == 0 ? kD : r, Present(c)));
                }
        }

        std::uint32_t Extra(int edgeClass, std::int32_t error) const {
            return m_extra[Index(edgeClass, error > 0, error - FloorDivide(error, kD) * kD)];
        }

    private:
        static std::size_t Index(int c, bool positive, std::int32_t r) {
            return (static_cast<std::size_t>(c) * 2 + (positive ? 1 : 0)) * kD +
                   static_cast<std::size_t>(r);
        }
        std::vector<std::uint16_t> m_extra;
    };

    static const Table& Extras() {
        static const Table table;
        return table;
    }

    // A pixel's error as its plane entry keeps it for the rows below, in either of two forms. With
    // e = q × D + r, 0 ≤ r < D, a tap's share is k × q + floor(k × r / D) plus its unit.
    //
    // Wide, for errors of any size: (q × 64 + r) × 2^kBelowTaps plus the extra units of the taps
    // below, bit j for the j-th of them; floor(k × r / D) of so small a product is a multiply and
    // a shift, so the gather needs no division.
    struct Wide {
        static constexpr std::int32_t Entry(std::int32_t error, std::uint32_t extra) {
            const std::int32_t q = FloorDivide(error, kD);
            return ((q * 64 + (error - q * kD)) * (1 << kBelowTaps)) +
                   static_cast<std::int32_t>(extra >> kRowTaps);
        }

        static constexpr int kShift = 20;
        static constexpr std::int32_t kReciprocal = ((1 << kShift) + kD - 1) / kD;

        static constexpr bool ReciprocalIsExact() {
            for (const Tap& t : kFilter.taps)
                for (std::int32_t r = 0; r < kD; ++r)
                    if ((r * t.weight * kReciprocal) >> kShift != r * t.weight / kD) return false;
            return true;
        }
        static_assert(kD <= 64 && ReciprocalIsExact());

        // The share of tap kTap (one below the row) from such an entry, for SpreadSpan.
        template <std::size_t kTap>
        [[gnu::always_inline]] static std::int32_t OfTap(std::int32_t entry) {
            static_assert(static_cast<int>(kTap) >= kRowTaps);
            constexpr std::int32_t k = kFilter.taps[kTap].weight;
            constexpr int bit = static_cast<int>(kTap) - kRowTaps;
            const std::int32_t qr = entry >> kBelowTaps;
            return k * (qr >> 6) + (((qr & 63) * (k * kReciprocal)) >> kShift) +
                   ((entry >> bit) & 1);
        }
    };

    // Narrow, for errors of at most 255 either way (the 8-bit scale): q above, and below it for
    // each tap below its floor(k × r / D) plus its unit, 0..k, in a field of its own. A share is
    // then k × q plus a field: two shifts and a mask fewer than the wide form, a multiply fewer
    // for an odd weight, in a gather that runs for every tap of every pixel.
    struct Narrow {
        static constexpr int Width(std::int32_t k) {
            int w = 0;
            while ((1 << w) <= k) ++w;
            return w;
        }
        static constexpr int Offset(int tap) {
            int at = 0;
            for (int t = kRowTaps; t < tap; ++t) at += Width(kFilter.taps[t].weight);
            return at;
        }
        static constexpr int kFieldBits = Offset(kTaps);
        static_assert(kFieldBits + Width(255 / kD + 1) + 1 <= 31);

        static constexpr std::int32_t Entry(std::int32_t error, std::uint32_t extra) {
            const std::int32_t q = FloorDivide(error, kD), r = error - q * kD;
            std::int32_t fields = 0;
            for (int t = kRowTaps; t < kTaps; ++t)
                fields +=
                    (kFilter.taps[t].weight * r / kD + static_cast<std::int32_t>(extra >> t & 1))
                    << Offset(t);
            return q * (1 << kFieldBits) + fields;
        }

        template <std::size_t kTap>
        [[gnu::always_inline]] static std::int32_t OfTap(std::int32_t entry) {
            static_assert(static_cast<int>(kTap) >= kRowTaps);
            constexpr std::int32_t k = kFilter.taps[kTap].weight;
            constexpr int at = Offset(static_cast<int>(kTap));
            return k * (entry >> kFieldBits) + ((entry >> at) & ((1 << Width(k)) - 1));
        }
    };

    // The wide form, for a row step that names none.
    static constexpr std::int32_t Entry(std::int32_t error, std::uint32_t extra) {
        return Wide::Entry(error, extra);
    }
    template <std::size_t kTap>
    [[gnu::always_inline]] static std::int32_t OfTap(std::int32_t entry) {
        return Wide::template OfTap<kTap>(entry);
    }
};

}  // namespace halftone
