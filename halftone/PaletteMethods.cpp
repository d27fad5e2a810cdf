// The diffusion runs on the rows every diffusion method shares (DiffusionRows.h): a wavefront on
// the pool in use, a few rows of each plane whatever the height. The shares of every error the
// clamp allows are tabulated per edge case, so the pixel loop spends no division.
#include "halftone/PaletteMethods.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "halftone/DiffusionFilters.h"
#include "halftone/DiffusionRows.h"
#include "halftone/NearestColour.h"
#include "halftone/RollingRows.h"
#include "halftone/ThresholdTables.h"

namespace halftone {
namespace {

void Put(std::uint8_t* p, const Rgb& colour) {
    p[0] = colour.b;
    p[1] = colour.g;
    p[2] = colour.r;
}

const std::vector<Rgb>& Written(const PaletteOutput& out) {
    return out.device && out.palette->device.size() == out.palette->colours.size()
               ? out.palette->device
               : out.palette->colours;
}

bool Empty(std::int32_t width, std::int32_t height, const PaletteOutput& out) {
    return width <= 0 || height <= 0 || out.palette == nullptr || out.palette->colours.empty();
}

constexpr std::int32_t kWeights[4] = {7, 3, 5, 1};
constexpr std::int32_t kDenominator = 16;

std::int32_t FloorDiv(std::int32_t a, std::int32_t d) {
    return a / d - (a % d < 0 ? 1 : 0);
}

std::int32_t RoundDiv(std::int32_t a, std::int32_t d) {
    const std::int32_t m = std::abs(a);
    const std::int32_t q = (2 * m + d) / (2 * d);
    return a < 0 ? -q : q;
}

// The largest error the clamp lets through on the 8-bit scale.
constexpr std::int32_t kMaxError = 255;

// What every row of one diffusion reads: the lookup, the box, the colours, and the shares of
// every error the clamp lets through, by which of the pixel's targets lie inside the picture.
class PaletteDiffusion {
public:
    explicit PaletteDiffusion(const PaletteOutput& out)
        : m_written(&Written(out)), m_nearest(*out.palette), m_box(BoxOf(*out.palette)) {
        for (const Rgb& p : out.palette->colours)
            m_colours.insert(m_colours.end(), {p.b, p.g, p.r});
        m_shares.resize(8 * (2 * kMaxError + 1));
        for (int edge = 0; edge < 8; ++edge)
            for (std::int32_t e = -kMaxError; e <= kMaxError; ++e) {
                const FloydSteinbergShares s =
                    FloydSteinbergConserving(e, edge & 1, (edge & 2) != 0, (edge & 4) != 0);
                for (int t = 0; t < 4; ++t)
                    Shares(edge, e)[t] = static_cast<std::int16_t>(s.share[t]);
            }
    }

    // The targets inside: right, then left, then a row below.
    static int Edge(std::int32_t x, std::int32_t width, bool below) {
        return (x + 1 < width) | (x > 0) << 1 | below << 2;
    }
    const std::int16_t* Shares(int edge, std::int32_t error) const {
        return m_shares[static_cast<std::size_t>(edge * (2 * kMaxError + 1) + error + kMaxError)]
            .data();
    }

    const std::vector<Rgb>* m_written;
    NearestColour m_nearest;
    PaletteBox m_box;
    std::vector<std::int32_t> m_colours;  // b, g, r of each colour

private:
    std::int16_t* Shares(int edge, std::int32_t error) {
        return m_shares[static_cast<std::size_t>(edge * (2 * kMaxError + 1) + error + kMaxError)]
            .data();
    }
    std::vector<std::array<std::int16_t, 4>> m_shares;
};

// One row's step over its spans. The right-hand share is carried from pixel to pixel; a pixel's
// entries, once read, become its errors, and an entry of the next row is written whole once the
// errors of the three pixels above it are known, so the rows may run as a wavefront.
struct PaletteRow {
    const PaletteDiffusion* d;
    std::int32_t carry[3] = {0, 0, 0};  // the share of x − 1 for x

    void operator()(const DiffusionRow<3, 1>& row) {
        const std::int32_t width = row.width;
        const bool below = row.entries[1][0] != nullptr;
        std::uint8_t* p = row.pixels + 3 * static_cast<std::ptrdiff_t>(row.first);
        for (std::int32_t x = row.first; x < row.end; ++x, p += 3) {
            std::int32_t v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = std::clamp(p[c] + row.entries[0][c][x] + carry[c], d->m_box.lo[c],
                                  d->m_box.hi[c]);
            const std::int32_t k = d->m_nearest(v[0], v[1], v[2]);
            Put(p, (*d->m_written)[static_cast<std::size_t>(k)]);
            const int edge = PaletteDiffusion::Edge(x, width, below);
            for (int c = 0; c < 3; ++c) {
                const std::int32_t e = v[c] - d->m_colours[static_cast<std::size_t>(3 * k + c)];
                row.entries[0][c][x] = e;
                carry[c] = d->Shares(edge, e)[0];
            }
            if (below && x > 0) Gather(row, x - 1);
        }
        if (below && row.end == width) Gather(row, width - 1);
    }

    // Entry x of the next row: the lower-left share of x + 1, the share below of x and the
    // lower-right share of x − 1, from their errors.
    void Gather(const DiffusionRow<3, 1>& row, std::int32_t x) const {
        const std::int32_t width = row.width;
        for (int c = 0; c < 3; ++c) {
            const std::int32_t* errors = row.entries[0][c];
            std::int32_t sum = d->Shares(PaletteDiffusion::Edge(x, width, true), errors[x])[2];
            if (x + 1 < width)
                sum += d->Shares(PaletteDiffusion::Edge(x + 1, width, true), errors[x + 1])[1];
            if (x > 0)
                sum += d->Shares(PaletteDiffusion::Edge(x - 1, width, true), errors[x - 1])[3];
            row.entries[1][c][x] = sum;
        }
    }
};

}  // namespace

FloydSteinbergShares FloydSteinbergConserving(std::int32_t error, bool right, bool left,
                                              bool below) {
    const bool present[4] = {right, below && left, below, below && right};
    FloydSteinbergShares out{{0, 0, 0, 0}};
    std::int32_t weights = 0, bases = 0, remainder[4] = {-1, -1, -1, -1};
    for (int t = 0; t < 4; ++t) {
        if (!present[t]) continue;
        weights += kWeights[t];
        out.share[t] = FloorDiv(error * kWeights[t], kDenominator);
        remainder[t] = error * kWeights[t] - out.share[t] * kDenominator;
        bases += out.share[t];
    }
    if (weights == 0) return out;
    std::int32_t units = RoundDiv(error * weights, kDenominator) - bases;
    while (units-- > 0) {
        int best = -1;
        for (int t = 0; t < 4; ++t)
            if (present[t] && (best < 0 || remainder[t] > remainder[best])) best = t;
        ++out.share[best];
        remainder[best] = -1;  // each target gets at most one unit
    }
    return out;
}

void NearestPalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                    const PaletteOutput& out) {
    if (Empty(width, height, out)) return;
    const NearestColour nearest(*out.palette);
    const std::vector<Rgb>& written = Written(out);
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < pixels; ++i, work += 3)
        Put(work, written[static_cast<std::size_t>(nearest(work[0], work[1], work[2]))]);
}

void OrderedPalette16x16(std::uint8_t* work, std::int32_t width, std::int32_t height,
                         const PaletteOutput& out) {
    if (Empty(width, height, out)) return;
    const NearestColour nearest(*out.palette);
    const std::vector<Rgb>& written = Written(out);
    const std::int32_t spread = SpreadOf(*out.palette);
    std::int32_t offset[16][16];
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y) offset[x][y] = ((128 - kThreshold16x16[x][y]) * spread) >> 8;
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x, work += 3) {
            const std::int32_t o = offset[x & 15][y & 15];
            const std::int32_t k =
                nearest(std::clamp(work[0] + o, 0, 255), std::clamp(work[1] + o, 0, 255),
                        std::clamp(work[2] + o, 0, 255));
            Put(work, written[static_cast<std::size_t>(k)]);
        }
}

Diffusion FloydSteinbergPalette(std::uint8_t* work, std::int32_t width, std::int32_t height,
                                const PaletteOutput& out, PlaneAllocator& planes) {
    if (Empty(width, height, out)) return Diffusion::kDone;
    const PaletteDiffusion diffusion(out);
    return DiffuseRows<kFloydSteinberg, 3>(work, width, height, planes,
                                           [&] { return PaletteRow{&diffusion}; });
}

std::unique_ptr<DiffusionStream> StreamFloydSteinbergPalette(std::int32_t width,
                                                             std::int32_t height,
                                                             const PaletteOutput& out,
                                                             std::int32_t bandRows) {
    if (Empty(width, height, out)) return std::make_unique<UnchangedRows>();
    return RollRows<kFloydSteinberg, 3>(
        width, height, bandRows,
        [diffusion = PaletteDiffusion(out)] { return PaletteRow{&diffusion}; });
}

}  // namespace halftone
