// The diffusion keeps two rows of entries a plane, this row's and the next, the three planes
// interleaved per pixel; the shares of every error the clamp allows are tabulated per edge case,
// so the pixel loop spends no division.
#include "halftone/PaletteMethods.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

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

class FloydSteinbergPaletteStream final : public DiffusionStream {
public:
    FloydSteinbergPaletteStream(std::int32_t width, std::int32_t height, const PaletteOutput& out,
                                std::int32_t* entries)
        : m_width(width),
          m_height(height),
          m_written(Written(out)),
          m_nearest(*out.palette),
          m_box(BoxOf(*out.palette)),
          m_entries(entries) {
        for (const Rgb& p : out.palette->colours)
            m_colours.insert(m_colours.end(), {p.b, p.g, p.r});
        for (int edge = 0; edge < 8; ++edge)
            for (std::int32_t e = -kMaxError; e <= kMaxError; ++e) {
                const FloydSteinbergShares s =
                    ConservingShares(e, edge & 1, (edge & 2) != 0, (edge & 4) != 0);
                for (int t = 0; t < 4; ++t)
                    m_shares[edge][e + kMaxError][t] = static_cast<std::int16_t>(s.share[t]);
            }
    }
    ~FloydSteinbergPaletteStream() override { std::free(m_entries); }

    void Rows(std::uint8_t* rows, std::int32_t count) override {
        const auto w = static_cast<std::size_t>(m_width);
        for (std::int32_t i = 0; i < count && m_y < m_height; ++i, ++m_y) {
            std::int32_t* here = m_entries + (m_y & 1) * 3 * w;
            std::int32_t* next = m_entries + ((m_y + 1) & 1) * 3 * w;
            const bool below = m_y + 1 < m_height;
            std::memset(next, 0, 3 * w * sizeof(std::int32_t));
            Row(rows + 3 * w * static_cast<std::size_t>(i), here, next, below);
        }
    }

private:
    void Row(std::uint8_t* p, std::int32_t* here, std::int32_t* next, bool below) const {
        for (std::int32_t x = 0; x < m_width; ++x, p += 3) {
            std::int32_t v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = std::clamp(p[c] + here[3 * x + c], m_box.lo[c], m_box.hi[c]);
            const std::int32_t k = m_nearest(v[0], v[1], v[2]);
            Put(p, m_written[static_cast<std::size_t>(k)]);
            const int edge = (x + 1 < m_width) | (x > 0) << 1 | below << 2;
            for (int c = 0; c < 3; ++c) {
                const std::int32_t e = v[c] - m_colours[static_cast<std::size_t>(3 * k + c)];
                const std::int16_t* s = m_shares[edge][e + kMaxError];
                if (x + 1 < m_width) here[3 * (x + 1) + c] += s[0];
                if (below) {
                    if (x > 0) next[3 * (x - 1) + c] += s[1];
                    next[3 * x + c] += s[2];
                    if (x + 1 < m_width) next[3 * (x + 1) + c] += s[3];
                }
            }
        }
    }

    std::int32_t m_width, m_height;
    std::int32_t m_y = 0;
    const std::vector<Rgb>& m_written;
    NearestColour m_nearest;
    PaletteBox m_box;
    std::vector<std::int32_t> m_colours;  // b, g, r of each colour
    std::int32_t* m_entries;              // two rows × width × 3
    std::int16_t m_shares[8][2 * kMaxError + 1][4];
};

std::int32_t* TwoRows(std::int32_t width, PlaneAllocator& planes) {
    return static_cast<std::int32_t*>(
        planes.Allocate(6 * static_cast<std::size_t>(width), sizeof(std::int32_t)));
}

}  // namespace

FloydSteinbergShares ConservingShares(std::int32_t error, bool right, bool left, bool below) {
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
    std::int32_t* entries = TwoRows(width, planes);
    if (!entries) return Diffusion::kNoMemory;
    FloydSteinbergPaletteStream stream(width, height, out, entries);
    stream.Rows(work, height);
    return Diffusion::kDone;
}

std::unique_ptr<DiffusionStream> StreamFloydSteinbergPalette(std::int32_t width,
                                                             std::int32_t height,
                                                             const PaletteOutput& out,
                                                             PlaneAllocator& planes) {
    if (Empty(width, height, out)) return std::make_unique<UnchangedRows>();
    std::int32_t* entries = TwoRows(width, planes);
    if (!entries) return nullptr;
    return std::make_unique<FloydSteinbergPaletteStream>(width, height, out, entries);
}

}  // namespace halftone
