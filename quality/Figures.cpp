// The figures in one pass over the bytes (psnr, tone, colours) and one streaming pass over rows
// (eye_psnr, ssim) that keeps only the last sixteen rows of each filtered plane.
//
// The low-pass filter is linear, so the filtered difference of two pictures is the difference
// of the filtered pictures, and the luma of a filtered picture is the filtered luma: eye_psnr
// filters the per-channel difference (small integers, where single precision is ample) and ssim
// filters the luma of each picture in double precision, because the variances are differences
// of large nearly equal terms.
#include "quality/Figures.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

#include "parallel/ThreadPool.h"
#include "quality/LowPass.h"

namespace quality {
namespace {

constexpr double kLumaR = 0.299, kLumaG = 0.587, kLumaB = 0.114;
constexpr double kC1 = (0.01 * 255) * (0.01 * 255);
constexpr double kC2 = (0.03 * 255) * (0.03 * 255);
constexpr double kPeakSquared = 255.0 * 255.0;

// Four running sums in turn, so that the additions need not wait for each other; the order
// is fixed, so the sum is the same on every run.
double SumOfSquares(const float* values, std::int32_t count) {
    double lanes[4] = {0, 0, 0, 0};
    std::int32_t i = 0;
    for (; i + 4 <= count; i += 4)
        for (int k = 0; k < 4; ++k) {
            const double v = values[i + k];
            lanes[k] += v * v;
        }
    for (; i < count; ++i) lanes[0] += static_cast<double>(values[i]) * values[i];
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

// The SSIM of each pixel of a row from its local means mx, my and the local means of x² + y²
// and of xy, summed; ess is overwritten by the map. SSIM needs the two variances only as their
// sum, which saves filtering one plane.
QUENBY_WIDE_CLONES double SsimSum(const double* __restrict mx, const double* __restrict my,
                                  double* __restrict ess, const double* __restrict exy,
                                  std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        const double mxy = mx[i] * my[i];
        const double mss = mx[i] * mx[i] + my[i] * my[i];
        const double variances = ess[i] - mss, cov = exy[i] - mxy;
        ess[i] = ((2 * mxy + kC1) * (2 * cov + kC2)) / ((mss + kC1) * (variances + kC2));
    }
    double lanes[4] = {0, 0, 0, 0};
    std::int32_t i = 0;
    for (; i + 4 <= count; i += 4)
        for (int k = 0; k < 4; ++k) lanes[k] += ess[i + k];
    for (; i < count; ++i) lanes[0] += ess[i];
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

// The integer figures of some pixels: squared differences, each channel's summed difference
// (result less input) for the tone, and the set of the result's colours.
struct ExactSums {
    std::uint64_t squares = 0;
    std::int64_t channelDiff[3] = {0, 0, 0};
    std::vector<std::uint64_t> seen;

    // countColours false leaves seen empty and the colours uncounted.
    void Add(const std::uint8_t* input, const std::uint8_t* result, std::size_t pixels,
             bool countColours = true) {
        if (!countColours) {
            AddDifferences(input, result, pixels);
            return;
        }
        seen.assign((std::size_t{1} << 24) / 64, 0);
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint8_t* a = input + 3 * i;
            const std::uint8_t* b = result + 3 * i;
            std::uint32_t pixelSquares = 0;
            for (int c = 0; c < 3; ++c) {
                const std::int32_t d = b[c] - a[c];
                pixelSquares += static_cast<std::uint32_t>(d * d);
                channelDiff[c] += d;
            }
            squares += pixelSquares;
            const std::uint32_t colour = b[0] | (b[1] << 8) | (b[2] << 16);
            seen[colour >> 6] |= std::uint64_t{1} << (colour & 63);
        }
    }

    void AddDifferences(const std::uint8_t* input, const std::uint8_t* result, std::size_t pixels) {
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint8_t* a = input + 3 * i;
            const std::uint8_t* b = result + 3 * i;
            std::uint32_t pixelSquares = 0;
            for (int c = 0; c < 3; ++c) {
                const std::int32_t d = b[c] - a[c];
                pixelSquares += static_cast<std::uint32_t>(d * d);
                channelDiff[c] += d;
            }
            squares += pixelSquares;
        }
    }

    void Merge(const ExactSums& other) {
        squares += other.squares;
        for (int c = 0; c < 3; ++c) channelDiff[c] += other.channelDiff[c];
        if (other.seen.empty()) return;
        for (std::size_t i = 0; i < seen.size(); ++i) seen[i] |= other.seen[i];
    }

    std::uint32_t Colours() const {
        std::uint32_t count = 0;
        for (std::uint64_t word : seen) count += static_cast<std::uint32_t>(std::popcount(word));
        return count;
    }
};

// A ring wide enough for the eleven rows one output row needs, with a power-of-two size.
constexpr int kRingRows = 16;
static_assert(kRingRows >= kLowPassTaps);

// Bands shorter than this would spend more on their overlap than they gain.
constexpr std::int32_t kMinBandRows = 64;

// The columns of one strip: what a band keeps of them fits in a core's 512 KiB second-level
// cache. The strips do not depend on the thread count, so neither do the sums.
constexpr std::int32_t kStripColumns = 256;

double Psnr(double mse) {
    return mse == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(kPeakSquared / mse);
}

// Each channel's share of the luma by value: the same products as the formula's, looked up.
struct LumaTable {
    double r[256], g[256], b[256];
    LumaTable() {
        for (int v = 0; v < 256; ++v) {
            r[v] = kLumaR * v;
            g[v] = kLumaG * v;
            b[v] = kLumaB * v;
        }
    }
};

const LumaTable& Lumas() {
    static const LumaTable table;
    return table;
}

// out[i] = value(x) for i in 0..count-1 with x = from + i held within the picture's columns
// 0..width-1; only the ends need the hold, so the loop between them stays plain.
template <typename T, typename Value>
void FillPadded(T* out, std::int32_t from, std::int32_t count, std::int32_t width, Value value) {
    const std::int32_t begin = std::clamp(-from, 0, count);
    const auto end = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{width} - from, begin, count));
    for (std::int32_t i = 0; i < begin; ++i) out[i] = value(0);
    for (std::int32_t i = begin; i < end; ++i) out[i] = value(from + i);
    for (std::int32_t i = end; i < count; ++i) out[i] = value(width - 1);
}

// A plane of kRingRows rows of width values, row r in slot r mod kRingRows.
template <typename T>
class Ring {
public:
    explicit Ring(std::int32_t width)
        : m_width(width), m_values(static_cast<std::size_t>(width) * kRingRows) {}
    T* Row(std::int32_t row) {
        return m_values.data() + static_cast<std::size_t>(row % kRingRows) * m_width;
    }

private:
    std::int32_t m_width;
    std::vector<T> m_values;
};

// eye_psnr's squared differences and ssim's values summed over each row of a block: a band of
// rows within a strip of columns, narrow enough that the rows it keeps stay in the core's cache.
//
// For output columns left..right-1 the second horizontal pass needs first-pass values five
// columns further either way, and the first pass needs input five further again; at the
// picture's edges the nearest column stands in, as it does for rows.
class BlockMeter {
public:
    // input and result hold the rows from firstRow on (the rows a measure reaches).
    BlockMeter(const std::uint8_t* input, const std::uint8_t* result, std::int32_t width,
               std::int32_t height, std::int32_t maxStrip, std::int32_t firstRow = 0)
        : m_input(input),
          m_result(result),
          m_firstRow(firstRow),
          m_width(width),
          m_height(height),
          m_lumaIn(maxStrip + 2 * kLowPassRadius),
          m_lumaOut(maxStrip + 2 * kLowPassRadius),
          m_diff{Ring<float>(maxStrip), Ring<float>(maxStrip), Ring<float>(maxStrip)},
          m_x(maxStrip),
          m_y(maxStrip),
          m_ss(maxStrip),
          m_xy(maxStrip),
          m_paddedD(static_cast<std::size_t>(maxStrip) + 4 * kLowPassRadius),
          m_paddedF(static_cast<std::size_t>(maxStrip) + 4 * kLowPassRadius),
          m_column(4 * (static_cast<std::size_t>(maxStrip) + 2 * kLowPassRadius)),
          m_columnF(maxStrip) {}

    // Adds the block's part of rows first..last-1 to eyeRows and ssimRows (indexed by row).
    void Measure(std::int32_t first, std::int32_t last, std::int32_t left, std::int32_t right,
                 double* eyeRows, double* ssimRows) {
        m_left = left;
        m_count = right - left;
        m_firstLeft = std::max(0, left - kLowPassRadius);
        m_firstCount = static_cast<std::int32_t>(
            std::min<std::int64_t>(m_width, std::int64_t{right} + kLowPassRadius) - m_firstLeft);
        std::int32_t nextA = std::max(0, first - 2 * kLowPassRadius);
        std::int32_t nextB = std::max(0, first - kLowPassRadius);
        for (std::int32_t r = first; r < last; ++r) {
            for (; nextB <= LastRowFor(r); ++nextB) {
                for (; nextA <= LastRowFor(nextB); ++nextA) FilterInputRow(nextA);
                FilterFirstPass(nextB, nextB >= first && nextB < last, eyeRows);
            }
            ssimRows[r] += SsimRow(r);
        }
    }

private:
    // The last row that the filter at row reaches (64-bit, so that no row near the limit
    // overflows).
    std::int32_t LastRowFor(std::int32_t row) const {
        return static_cast<std::int32_t>(
            std::min<std::int64_t>(m_height - 1, std::int64_t{row} + kLowPassRadius));
    }

    // The eleven rows around row of a ring, from column offset on.
    template <typename T>
    void Gather(Ring<T>& ring, std::int32_t row, std::int32_t offset, const T* rows[kLowPassTaps]) {
        for (int k = 0; k < kLowPassTaps; ++k)
            rows[k] = ring.Row(static_cast<std::int32_t>(std::clamp<std::int64_t>(
                          std::int64_t{row} + k - kLowPassRadius, 0, m_height - 1))) +
                      offset;
    }

    // The first horizontal pass over one input row: both lumas and the three channel
    // differences, for the first pass's columns.
    void FilterInputRow(std::int32_t row) {
        const std::size_t start = 3 * static_cast<std::size_t>(row - m_firstRow) * m_width;
        const std::uint8_t* a = m_input + start;
        const std::uint8_t* b = m_result + start;
        const std::int32_t from = m_firstLeft - kLowPassRadius;
        const std::int32_t padded = m_firstCount + 2 * kLowPassRadius;
        double* pd = m_paddedD.data();
        for (int side = 0; side < 2; ++side) {
            const std::uint8_t* p = side == 0 ? a : b;
            const LumaTable& t = Lumas();
            FillPadded(pd, from, padded, m_width, [p, &t](std::int32_t x) {
                return t.r[p[3 * x + 2]] + t.g[p[3 * x + 1]] + t.b[p[3 * x]];
            });
            FilterPaddedRow(pd, (side == 0 ? m_lumaIn : m_lumaOut).Row(row), m_firstCount);
        }
        // The differences are needed for the output columns alone.
        float* pf = m_paddedF.data();
        for (int c = 0; c < 3; ++c) {
            FillPadded(pf, m_left - kLowPassRadius, m_count + 2 * kLowPassRadius, m_width,
                       [a, b, c](std::int32_t x) {
                           return static_cast<float>(b[3 * x + c] - a[3 * x + c]);
                       });
            FilterPaddedRow(pf, m_diff[c].Row(row), m_count);
        }
    }

    // The first vertical pass: the low-passed lumas x and y of one row, whose products then take
    // the second horizontal pass; and, inside the band, the row's sum of squared low-passed
    // differences.
    void FilterFirstPass(std::int32_t row, bool inBand, double* eyeRows) {
        const double* rows[kLowPassTaps];
        const float* rowsF[kLowPassTaps];
        if (inBand) {
            double sum = 0;
            for (int c = 0; c < 3; ++c) {
                Gather(m_diff[c], row, 0, rowsF);
                FilterColumns(rowsF, m_columnF.data(), m_count);
                sum += SumOfSquares(m_columnF.data(), m_count);
            }
            eyeRows[row] += sum;
        }
        double* x = m_column.data();
        double* y = x + m_firstCount;
        Gather(m_lumaIn, row, 0, rows);
        FilterColumns(rows, x, m_firstCount);
        Gather(m_lumaOut, row, 0, rows);
        FilterColumns(rows, y, m_firstCount);
        double* pd = m_paddedD.data();
        const std::int32_t from = m_left - kLowPassRadius;
        // Pointers that column c of the picture indexes directly.
        const double* xc = x - m_firstLeft;
        const double* yc = y - m_firstLeft;
        const auto horizontal = [&](Ring<double>& ring, auto value) {
            FillPadded(pd, from, m_count + 2 * kLowPassRadius, m_width, value);
            FilterPaddedRow(pd, ring.Row(row), m_count);
        };
        horizontal(m_x, [xc](std::int32_t c) { return xc[c]; });
        horizontal(m_y, [yc](std::int32_t c) { return yc[c]; });
        horizontal(m_ss, [xc, yc](std::int32_t c) { return xc[c] * xc[c] + yc[c] * yc[c]; });
        horizontal(m_xy, [xc, yc](std::int32_t c) { return xc[c] * yc[c]; });
    }

    // The second vertical pass and the SSIM of each pixel of one row, summed.
    double SsimRow(std::int32_t row) {
        const double* rows[kLowPassTaps];
        double* mx = m_column.data();
        double* my = mx + m_count;
        double* ess = my + m_count;
        double* exy = ess + m_count;
        Gather(m_x, row, 0, rows);
        FilterColumns(rows, mx, m_count);
        Gather(m_y, row, 0, rows);
        FilterColumns(rows, my, m_count);
        Gather(m_ss, row, 0, rows);
        FilterColumns(rows, ess, m_count);
        Gather(m_xy, row, 0, rows);
        FilterColumns(rows, exy, m_count);
        return SsimSum(mx, my, ess, exy, m_count);
    }

    const std::uint8_t* m_input;
    const std::uint8_t* m_result;
    std::int32_t m_firstRow;
    std::int32_t m_width, m_height;
    std::int32_t m_left = 0, m_count = 0;            // the output columns
    std::int32_t m_firstLeft = 0, m_firstCount = 0;  // the first pass's columns
    Ring<double> m_lumaIn, m_lumaOut;
    Ring<float> m_diff[3];
    Ring<double> m_x, m_y, m_ss, m_xy;
    std::vector<double> m_paddedD;
    std::vector<float> m_paddedF;
    std::vector<double> m_column;
    std::vector<float> m_columnF;
};

Figures Finish(const ExactSums& exact, const std::vector<double>& eyeRows,
               const std::vector<double>& ssimRows, std::int32_t width, std::int32_t height) {
    Figures figures;
    const double n = static_cast<double>(width) * static_cast<double>(height);
    figures.psnr = Psnr(static_cast<double>(exact.squares) / (3 * n));
    figures.tone = (kLumaR * static_cast<double>(exact.channelDiff[2]) +
                    kLumaG * static_cast<double>(exact.channelDiff[1]) +
                    kLumaB * static_cast<double>(exact.channelDiff[0])) /
                   n;
    figures.colours = exact.Colours();
    double eyeSum = 0, ssimSum = 0;
    for (std::int32_t r = 0; r < height; ++r) {
        eyeSum += eyeRows[r];
        ssimSum += ssimRows[r];
    }
    figures.eyePsnr = Psnr(eyeSum / (3 * n));
    figures.ssim = ssimSum / n;
    return figures;
}

Figures Unmeasured() {
    Figures figures;
    figures.psnr = figures.eyePsnr = std::numeric_limits<double>::infinity();
    figures.ssim = 1;
    return figures;
}

}  // namespace

Figures MeasureFigures(const std::uint8_t* input, const std::uint8_t* result, std::int32_t width,
                       std::int32_t height, parallel::ThreadPool* pool) {
    if (width <= 0 || height <= 0) return Unmeasured();

    // Every row's sums come out the same whichever band computes them (its strips added left to
    // right), and the rows are added in order, so the figures do not depend on the number of
    // bands.
    std::vector<double> eyeRows(height), ssimRows(height);
    const std::int32_t threads = pool == nullptr ? 1 : pool->Threads();
    const std::int32_t bands = std::clamp(threads, 1, std::max(1, height / kMinBandRows));
    std::vector<ExactSums> exact(bands);
    std::vector<std::exception_ptr> failures(bands);
    const auto measureBand = [&](std::int32_t band) {
        const auto first = static_cast<std::int32_t>(std::int64_t{height} * band / bands);
        const auto last = static_cast<std::int32_t>(std::int64_t{height} * (band + 1) / bands);
        try {
            const std::size_t begin = static_cast<std::size_t>(first) * width;
            const std::size_t end = static_cast<std::size_t>(last) * width;
            exact[band].Add(input + 3 * begin, result + 3 * begin, end - begin);
            BlockMeter meter(input, result, width, height, std::min(width, kStripColumns));
            for (std::int64_t left = 0; left < width; left += kStripColumns)
                meter.Measure(
                    first, last, static_cast<std::int32_t>(left),
                    static_cast<std::int32_t>(std::min<std::int64_t>(width, left + kStripColumns)),
                    eyeRows.data(), ssimRows.data());
        } catch (...) {
            failures[band] = std::current_exception();
        }
    };
    if (bands == 1)
        measureBand(0);
    else
        pool->ForEach(bands, measureBand);
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
    for (std::int32_t b = 1; b < bands; ++b) exact[0].Merge(exact[b]);
    return Finish(exact[0], eyeRows, ssimRows, width, height);
}

// A row's sums need the rows within twice the filter's radius of it, so the rows are measured
// once that many below them have come, and the window keeps that many above the next.
struct FiguresMeter::State {
    static constexpr std::int32_t kReach = 2 * kLowPassRadius;
    std::int32_t width, height;
    std::int32_t arrived = 0, measured = 0, windowTop = 0;
    std::size_t rowBytes;
    std::size_t chunkRows;  // rows measured together, so the colour set's clearing is spread
    std::vector<std::uint8_t> input, result;  // rows windowTop..arrived-1
    std::vector<double> eyeRows, ssimRows;
    ExactSums exact;

    void MeasureTo(std::int32_t end) {
        if (end <= measured) return;
        const std::uint8_t* in =
            input.data() + rowBytes * static_cast<std::size_t>(measured - windowTop);
        const std::uint8_t* out =
            result.data() + rowBytes * static_cast<std::size_t>(measured - windowTop);
        ExactSums part;
        part.Add(in, out,
                 static_cast<std::size_t>(end - measured) * static_cast<std::size_t>(width),
                 !exact.seen.empty());
        exact.Merge(part);
        BlockMeter block(input.data(), result.data(), width, height, std::min(width, kStripColumns),
                         windowTop);
        for (std::int64_t left = 0; left < width; left += kStripColumns)
            block.Measure(
                measured, end, static_cast<std::int32_t>(left),
                static_cast<std::int32_t>(std::min<std::int64_t>(width, left + kStripColumns)),
                eyeRows.data(), ssimRows.data());
        measured = end;
        // Keep the rows the next rows reach back to.
        const std::int32_t keep = std::max(0, measured - kReach);
        const std::size_t drop = rowBytes * static_cast<std::size_t>(keep - windowTop);
        input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(drop));
        result.erase(result.begin(), result.begin() + static_cast<std::ptrdiff_t>(drop));
        windowTop = keep;
    }
};

FiguresMeter::FiguresMeter(std::int32_t width, std::int32_t height, std::size_t chunkBytes,
                           bool countColours)
    : m_state(new State) {
    State& s = *m_state;
    s.width = std::max(0, width);
    s.height = width > 0 ? std::max(0, height) : 0;
    s.rowBytes = static_cast<std::size_t>(s.width) * 3;
    s.chunkRows =
        std::max<std::size_t>(kMinBandRows, s.rowBytes == 0 ? 1 : chunkBytes / s.rowBytes);
    s.eyeRows.assign(static_cast<std::size_t>(s.height), 0);
    s.ssimRows.assign(static_cast<std::size_t>(s.height), 0);
    if (countColours) s.exact.seen.assign((std::size_t{1} << 24) / 64, 0);
}

FiguresMeter::~FiguresMeter() = default;

void FiguresMeter::Add(const std::uint8_t* input, const std::uint8_t* result, std::int32_t count) {
    State& s = *m_state;
    count = std::min(count, s.height - s.arrived);
    if (count <= 0) return;
    const std::size_t bytes = s.rowBytes * static_cast<std::size_t>(count);
    s.input.insert(s.input.end(), input, input + bytes);
    s.result.insert(s.result.end(), result, result + bytes);
    s.arrived += count;
    const std::int32_t ready = s.arrived == s.height ? s.height : s.arrived - State::kReach;
    if (s.arrived == s.height || static_cast<std::size_t>(ready - s.measured) >= s.chunkRows)
        s.MeasureTo(ready);
}

Figures FiguresMeter::Result() const {
    const State& s = *m_state;
    if (s.width <= 0 || s.height <= 0) return Unmeasured();
    return Finish(s.exact, s.eyeRows, s.ssimRows, s.width, s.height);
}

}  // namespace quality
