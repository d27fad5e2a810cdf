// A colour that is nearer than another at one point of a box need not be so at all of them;
// what is certain is that a colour whose least distance to the box exceeds some colour's greatest
// distance to it never wins there, not even a tie. Those are left out of the box's candidates: of
// a cell's among all colours, of a sub-cell's among the cell's.
#include "halftone/NearestColour.h"

#include <algorithm>
#include <limits>

namespace halftone {

std::int32_t NearestByScan(const Palette& palette, std::int32_t b, std::int32_t g, std::int32_t r) {
    std::int32_t best = 0;
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    for (std::size_t k = 0; k < palette.colours.size(); ++k) {
        const Rgb& p = palette.colours[k];
        const std::int64_t db = b - p.b, dg = g - p.g, dr = r - p.r;
        const std::int64_t d = db * db + dg * dg + dr * dr;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<std::int32_t>(k);
        }
    }
    return best;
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

// The colours of from (indices into colours, b, g, r each) that can be nearest somewhere in the
// box lo..lo + side − 1 of each byte position, in from's order. least is scratch.
void Candidates(const std::vector<std::int32_t>& colours, const std::vector<std::int32_t>& from,
                const std::int32_t (&lo)[3], std::int32_t side, std::vector<std::int32_t>& least,
                std::vector<std::int32_t>& out) {
    out.clear();
    least.resize(from.size());
    std::int32_t bound = std::numeric_limits<std::int32_t>::max();
    for (std::size_t i = 0; i < from.size(); ++i) {
        const std::int32_t* p = colours.data() + 3 * static_cast<std::size_t>(from[i]);
        std::int32_t dLeast = 0, dGreatest = 0;
        for (int c = 0; c < 3; ++c) {
            dLeast += Least(p[c], lo[c], lo[c] + side - 1);
            dGreatest += Greatest(p[c], lo[c], lo[c] + side - 1);
        }
        least[i] = dLeast;
        bound = std::min(bound, dGreatest);
    }
    for (std::size_t i = 0; i < from.size(); ++i)
        if (least[i] <= bound) out.push_back(from[i]);
}

}  // namespace

NearestColour::NearestColour(const Palette& palette) {
    const auto n = static_cast<std::int32_t>(palette.colours.size());
    for (const Rgb& p : palette.colours) m_colours.insert(m_colours.end(), {p.b, p.g, p.r});
    constexpr std::int32_t kCells = 1 << kBits, kSide = 1 << kShift;
    constexpr std::int32_t kSubs = 1 << kSubBits, kSubSide = kSide / kSubs;
    // The block of each colour first: a cell it wins throughout points there.
    m_subCells.resize(static_cast<std::size_t>(n) * kSubCells);
    for (std::int32_t k = 0; k < n; ++k)
        std::fill_n(m_subCells.begin() + static_cast<std::ptrdiff_t>(k) * kSubCells, kSubCells, k);
    m_cells.resize(std::size_t{1} << (3 * kBits));
    std::vector<std::int32_t> all(static_cast<std::size_t>(n)), least, inCell, inSub;
    for (std::int32_t k = 0; k < n; ++k) all[static_cast<std::size_t>(k)] = k;
    for (std::int32_t cr = 0; cr < kCells; ++cr)
        for (std::int32_t cg = 0; cg < kCells; ++cg)
            for (std::int32_t cb = 0; cb < kCells; ++cb) {
                const std::int32_t lo[3] = {cb * kSide, cg * kSide, cr * kSide};
                Candidates(m_colours, all, lo, kSide, least, inCell);
                const std::size_t cell =
                    static_cast<std::size_t>(cr << (2 * kBits) | cg << kBits | cb);
                if (inCell.size() == 1) {
                    m_cells[cell] = static_cast<std::uint32_t>(inCell[0] * kSubCells);
                    continue;
                }
                m_cells[cell] = static_cast<std::uint32_t>(m_subCells.size());
                for (std::int32_t sr = 0; sr < kSubs; ++sr)
                    for (std::int32_t sg = 0; sg < kSubs; ++sg)
                        for (std::int32_t sb = 0; sb < kSubs; ++sb) {
                            const std::int32_t subLo[3] = {lo[0] + sb * kSubSide,
                                                           lo[1] + sg * kSubSide,
                                                           lo[2] + sr * kSubSide};
                            Candidates(m_colours, inCell, subLo, kSubSide, least, inSub);
                            if (inSub.size() == 1) {
                                m_subCells.push_back(inSub[0]);
                                continue;
                            }
                            m_subCells.push_back(kShared +
                                                 static_cast<std::int32_t>(m_candidates.size()));
                            m_candidates.push_back(static_cast<std::int32_t>(inSub.size()));
                            m_candidates.insert(m_candidates.end(), inSub.begin(), inSub.end());
                        }
            }
}

std::int32_t NearestColour::Scan(std::int32_t at, std::int32_t b, std::int32_t g,
                                 std::int32_t r) const {
    const std::int32_t* candidate = m_candidates.data() + at;
    const std::int32_t count = *candidate++;
    std::int32_t best = 0, bestDistance = std::numeric_limits<std::int32_t>::max();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t k = candidate[i];
        const std::int32_t* p = m_colours.data() + 3 * k;
        const std::int32_t db = b - p[0], dg = g - p[1], dr = r - p[2];
        const std::int32_t d = db * db + dg * dg + dr * dr;
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

}  // namespace halftone
