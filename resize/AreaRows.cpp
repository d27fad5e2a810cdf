// In units where a source column is outWidth long and an output column inWidth, both span
// inWidth × outWidth: the overlaps are whole numbers, and an output pixel's weights sum to
// inWidth across and inHeight down. The sums are exact (at most 255 × inWidth × inHeight, below
// 2^40) and divided once.
#include "resize/AreaRows.h"

#include <algorithm>

namespace resize {

AreaRows::AreaRows(std::int32_t inWidth, std::int32_t inHeight, std::int32_t outWidth,
                   std::int32_t outHeight)
    : m_inWidth(static_cast<std::uint64_t>(inWidth)),
      m_inHeight(static_cast<std::uint64_t>(inHeight)),
      m_outHeight(static_cast<std::uint64_t>(outHeight)),
      m_outWidth(outWidth),
      m_first(static_cast<std::size_t>(outWidth)),
      m_weightAt(static_cast<std::size_t>(outWidth) + 1),
      m_across(3 * static_cast<std::size_t>(outWidth)),
      m_sums(3 * static_cast<std::size_t>(outWidth)),
      m_out(3 * static_cast<std::size_t>(outWidth)) {
    const std::uint64_t outW = static_cast<std::uint64_t>(outWidth);
    std::uint64_t i = 0;  // the first source column that reaches into output column x
    for (std::uint64_t x = 0; x < outW; ++x) {
        const std::uint64_t lo = x * m_inWidth, hi = (x + 1) * m_inWidth;
        while ((i + 1) * outW <= lo) ++i;
        m_first[x] = static_cast<std::int32_t>(i);
        m_weightAt[x] = m_weights.size();
        for (std::uint64_t s = i; s * outW < hi; ++s)
            m_weights.push_back(std::min((s + 1) * outW, hi) - std::max(s * outW, lo));
    }
    m_weightAt[outW] = m_weights.size();
}

void AreaRows::Push(const std::uint8_t* row, const Emit& emit) {
    const std::size_t outW = static_cast<std::size_t>(m_outWidth);
    for (std::size_t x = 0; x < outW; ++x) {
        const std::uint8_t* p = row + 3 * static_cast<std::size_t>(m_first[x]);
        std::uint64_t b = 0, g = 0, r = 0;
        for (std::size_t k = m_weightAt[x]; k < m_weightAt[x + 1]; ++k, p += 3) {
            b += m_weights[k] * p[0];
            g += m_weights[k] * p[1];
            r += m_weights[k] * p[2];
        }
        m_across[3 * x] = b;
        m_across[3 * x + 1] = g;
        m_across[3 * x + 2] = r;
    }
    // Down: source row m_inY spans [m_inY × outHeight, + outHeight), output row y
    // [y × inHeight, + inHeight).
    const std::uint64_t lo = m_inY * m_outHeight, hi = lo + m_outHeight;
    ++m_inY;
    const std::uint64_t area = m_inWidth * m_inHeight;
    while (static_cast<std::uint64_t>(m_outY) < m_outHeight) {
        const std::uint64_t yLo = static_cast<std::uint64_t>(m_outY) * m_inHeight,
                            yHi = yLo + m_inHeight;
        const std::uint64_t top = std::max(lo, yLo), bottom = std::min(hi, yHi);
        if (bottom > top) {
            const std::uint64_t weight = bottom - top;
            for (std::size_t k = 0; k < m_sums.size(); ++k) m_sums[k] += weight * m_across[k];
        }
        if (yHi > hi) break;  // the output row goes on into the next source row
        for (std::size_t k = 0; k < m_sums.size(); ++k) {
            m_out[k] = static_cast<std::uint8_t>((2 * m_sums[k] + area) / (2 * area));
            m_sums[k] = 0;
        }
        ++m_outY;
        emit(m_out.data());
    }
}

}  // namespace resize
