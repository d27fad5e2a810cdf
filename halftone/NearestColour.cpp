// A colour that is nearer than another at one point of a cell need not be so at all of them;
// what is certain is that a colour whose least distance to the cell exceeds some colour's greatest
// distance to it never wins there, not even a tie. Those are left out of the cell's candidates.
#include "halftone/NearestColour.h"

#include <algorithm>
#include <limits>

namespace halftone {

std::int32_t NearestByScan(const Palette& palette, std::int32_t b, std::int32_t g, std::int32_t r) {
    return NearestByScanOn(palette, b, g, r, [](std::uint8_t byte) { return std::int32_t{byte}; });
}

namespace {

// The least and greatest squared distance of v to the values lo..hi.
std::int32_t Least(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    const std::int32_t d = v < lo ? lo - v : v > hi ? v - hi : 0;
    return d * d;
}
std::int32_t Greatest(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    const std::int32_t d = std::max(v - lo, hi - v);
    return d * d;
}

}  // namespace

NearestColour::NearestColour(const Palette& palette) {
    const auto n = static_cast<std::int32_t>(palette.colours.size());
    for (const Rgb& p : palette.colours) m_colours.insert(m_colours.end(), {p.b, p.g, p.r});
    constexpr std::int32_t kCells = 1 << kBits, kSide = 1 << kShift;
    m_cells.resize(std::size_t{1} << (3 * kBits));
    std::vector<std::int32_t> least(static_cast<std::size_t>(n));
    for (std::int32_t cr = 0; cr < kCells; ++cr)
        for (std::int32_t cg = 0; cg < kCells; ++cg)
            for (std::int32_t cb = 0; cb < kCells; ++cb) {
                const std::int32_t lo[3] = {cb * kSide, cg * kSide, cr * kSide};
                std::int32_t bound = std::numeric_limits<std::int32_t>::max();
                for (std::int32_t k = 0; k < n; ++k) {
                    std::int32_t dLeast = 0, dGreatest = 0;
                    for (int c = 0; c < 3; ++c) {
                        const std::int32_t v = m_colours[static_cast<std::size_t>(3 * k + c)];
                        dLeast += Least(v, lo[c], lo[c] + kSide - 1);
                        dGreatest += Greatest(v, lo[c], lo[c] + kSide - 1);
                    }
                    least[static_cast<std::size_t>(k)] = dLeast;
                    bound = std::min(bound, dGreatest);
                }
                const std::size_t start = m_candidates.size();
                m_candidates.push_back(0);
                for (std::int32_t k = 0; k < n; ++k)
                    if (least[static_cast<std::size_t>(k)] <= bound) m_candidates.push_back(k);
                const auto count = static_cast<std::int32_t>(m_candidates.size() - start - 1);
                const std::size_t cell =
                    static_cast<std::size_t>(cr << (2 * kBits) | cg << kBits | cb);
                if (count == 1) {
                    m_cells[cell] = m_candidates.back();
                    m_candidates.resize(start);
                } else {
                    m_candidates[start] = count;
                    m_cells[cell] = kShared + static_cast<std::int32_t>(start);
                }
            }
}

std::int32_t NearestColour::Scan(std::int32_t at, std::int32_t b, std::int32_t g,
                                 std::int32_t r) const {
    // Each distance (at most 3 × 255²) with the index below it, so that the least of them is the
    // nearest colour and of equally near ones the lowest index: a minimum without a branch, where
    // the winner's place among the candidates is as good as random.
    static_assert(3 * 255 * 255 < (1 << 23) && kMaxPaletteColours <= 256);
    const std::int32_t* candidate = m_candidates.data() + at;
    const std::int32_t count = *candidate++;
    const std::int32_t* const colours = m_colours.data();
    std::int32_t best = std::numeric_limits<std::int32_t>::max();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t k = candidate[i];
        const std::int32_t* p = colours + 3 * k;
        const std::int32_t db = b - p[0], dg = g - p[1], dr = r - p[2];
        best = std::min(best, (db * db + dg * dg + dr * dr) << 8 | k);
    }
    return best & 255;
}

}  // namespace halftone
