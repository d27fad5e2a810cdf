// The area-average resize as a filter of rows: source rows go in top-down, and each output row
// comes out as soon as the source rows it covers are in, so a stream need hold only one
// accumulating row. Each output pixel is the mean of the source area it covers, every covered
// fraction an exact rational, rounded once (halves up): see the README's resize section.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace resize {

class AreaRows {
public:
    // From inWidth × inHeight to outWidth × outHeight: every side at least 1 and below 2^31, and
    // inWidth × inHeight at most 2^32 (as every picture read is).
    AreaRows(std::int32_t inWidth, std::int32_t inHeight, std::int32_t outWidth,
             std::int32_t outHeight);

    using Emit = std::function<void(const std::uint8_t* row)>;
    // Takes the next source row (inWidth × 3 bytes); emit is called with every output row
    // (outWidth × 3 bytes, valid for the call) that it completes, in order. After the last source
    // row every output row has been emitted.
    void Push(const std::uint8_t* row, const Emit& emit);

    // The output rows emitted so far.
    std::int32_t Emitted() const { return m_outY; }

private:
    std::uint64_t m_inWidth, m_inHeight, m_outHeight;
    std::int32_t m_outWidth;
    // For output column x, its source columns from m_first[x] and their weights from m_weightAt[x]
    // to m_weightAt[x + 1] in m_weights (in units of 1/outWidth of a source column).
    std::vector<std::int32_t> m_first;
    std::vector<std::size_t> m_weightAt;
    std::vector<std::uint64_t> m_weights;
    std::vector<std::uint64_t> m_across;  // the source row in hand, summed across
    std::vector<std::uint64_t> m_sums;    // the output row in hand, summed so far
    std::vector<std::uint8_t> m_out;
    std::uint64_t m_inY = 0;
    std::int32_t m_outY = 0;
};

}  // namespace resize
