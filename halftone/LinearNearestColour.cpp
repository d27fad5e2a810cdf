// The grid of NearestColour.cpp on the linear scale: distances there reach 3 × 65535², past 32
// bits, so every one is 64-bit.
#include "halftone/LinearNearestColour.h"

#include <algorithm>
#include <limits>

#include "halftone/LinearLight.h"
#include "halftone/NearestColour.h"

namespace halftone {

std::int32_t NearestLinearByScan(const Palette& palette, std::int32_t b, std::int32_t g,
                                 std::int32_t r) {
    return NearestByScanOn(palette, b, g, r,
                           [](std::uint8_t byte) { return std::int32_t{kSrgbToLinear16[byte]}; });
}

namespace {

std::int64_t Least(std::int64_t v, std::int64_t lo, std::int64_t hi) {
    const std::int64_t d = v < lo ? lo - v : v > hi ? v - hi : 0;
    return d * d;
}
std::int64_t Greatest(std::int64_t v, std::int64_t lo, std::int64_t hi) {
    const std::int64_t d = std::max(v - lo, hi - v);
    return d * d;
}

// The colours that may win somewhere in the box lo..lo + side − 1 of every channel, out of
// those given, ascending: those whose least distance to it is at most the least of the greatest.
void Candidates(const std::vector<std::int32_t>& colours, const std::vector<std::int32_t>& from,
                const std::int32_t (&lo)[3], std::int32_t side, std::vector<std::int64_t>& least,
                std::vector<std::int32_t>& out) {
    std::int64_t bound = std::numeric_limits<std::int64_t>::max();
    least.resize(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) {
        std::int64_t dLeast = 0, dGreatest = 0;
        for (int c = 0; c < 3; ++c) {
            const std::int32_t v = colours[static_cast<std::size_t>(3 * from[i] + c)];
            dLeast += Least(v, lo[c], lo[c] + side - 1);
            dGreatest += Greatest(v, lo[c], lo[c] + side - 1);
        }
        least[i] = dLeast;
        bound = std::min(bound, dGreatest);
    }
    out.clear();
    for (std::size_t i = 0; i < from.size(); ++i)
        if (least[i] <= bound) out.push_back(from[i]);
}

}  // namespace

// A colour that cannot win anywhere in a box cannot in any box within it: the least distance
// only grows and the least greatest only shrinks. So each cell looks only at the candidates of
// the coarse box around it, and a palette of many colours builds in a fraction of the time.
LinearNearestColour::LinearNearestColour(const Palette& palette) {
    for (const Rgb& p : palette.colours)
        m_colours.insert(m_colours.end(),
                         {kSrgbToLinear16[p.b], kSrgbToLinear16[p.g], kSrgbToLinear16[p.r]});
    std::vector<std::int32_t> all(palette.colours.size());
    for (std::size_t k = 0; k < all.size(); ++k) all[k] = static_cast<std::int32_t>(k);
    constexpr std::int32_t kCells = 1 << kBits, kSide = 1 << kShift;
    constexpr std::int32_t kCoarse = 4, kCoarseSide = kSide * kCells / kCoarse;
    m_cells.resize(std::size_t{1} << (3 * kBits));
    std::vector<std::int64_t> least;
    std::vector<std::int32_t> coarse, fine;
    for (std::int32_t r0 = 0; r0 < kCoarse; ++r0)
        for (std::int32_t g0 = 0; g0 < kCoarse; ++g0)
            for (std::int32_t b0 = 0; b0 < kCoarse; ++b0) {
                const std::int32_t box[3] = {b0 * kCoarseSide, g0 * kCoarseSide, r0 * kCoarseSide};
                Candidates(m_colours, all, box, kCoarseSide, least, coarse);
                constexpr std::int32_t kPer = kCells / kCoarse;
                for (std::int32_t cr = r0 * kPer; cr < (r0 + 1) * kPer; ++cr)
                    for (std::int32_t cg = g0 * kPer; cg < (g0 + 1) * kPer; ++cg)
                        for (std::int32_t cb = b0 * kPer; cb < (b0 + 1) * kPer; ++cb) {
                            const std::int32_t lo[3] = {cb * kSide, cg * kSide, cr * kSide};
                            Candidates(m_colours, coarse, lo, kSide, least, fine);
                            const std::size_t cell =
                                static_cast<std::size_t>(cr << (2 * kBits) | cg << kBits | cb);
                            if (fine.size() == 1) {
                                m_cells[cell] = fine.front();
                                continue;
                            }
                            m_cells[cell] =
                                kShared + static_cast<std::int32_t>(m_candidates.size());
                            m_candidates.push_back(static_cast<std::int32_t>(fine.size()));
                            m_candidates.insert(m_candidates.end(), fine.begin(), fine.end());
                        }
            }
}

std::int32_t LinearNearestColour::Scan(std::int32_t at, std::int32_t b, std::int32_t g,
                                       std::int32_t r) const {
    // Each distance (below 2^34) with the index below it: the least is the nearest colour, of
    // equally near ones the lowest index, and a minimum needs no branch (NearestColour::Scan).
    static_assert(kMaxPaletteColours <= 256);
    const std::int32_t* candidate = m_candidates.data() + at;
    const std::int32_t count = *candidate++;
    const std::int32_t* const colours = m_colours.data();
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t k = candidate[i];
        const std::int32_t* p = colours + 3 * k;
        const std::int64_t db = b - p[0], dg = g - p[1], dr = r - p[2];
        best = std::min(best, (db * db + dg * dg + dr * dr) << 8 | k);
    }
    return static_cast<std::int32_t>(best & 255);
}

}  // namespace halftone
