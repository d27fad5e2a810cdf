// The separable Gaussian, one axis at a time; the tests hold a plain two-dimensional twin.
#include "quality/LowPass.h"

#include <cmath>

namespace quality {
namespace {

std::array<double, kLowPassTaps> MakeWeights() {
    std::array<double, kLowPassTaps> w{};
    double sum = 0;
    for (int k = -kLowPassRadius; k <= kLowPassRadius; ++k) {
        w[k + kLowPassRadius] = std::exp(-(k * k) / (2 * kLowPassSigma * kLowPassSigma));
        sum += w[k + kLowPassRadius];
    }
    for (double& v : w) v /= sum;
    return w;
}

template <typename T>
struct Weights {
    T w[kLowPassTaps];
    Weights() {
        for (int k = 0; k < kLowPassTaps; ++k) w[k] = static_cast<T>(LowPassWeights()[k]);
    }
};

template <typename T>
const Weights<T>& WeightsAs() {
    static const Weights<T> weights;
    return weights;
}

// The kernel is symmetric: pairs of taps share one multiplication. Each output is its own
// chain of operations, so the compiler may widen the loop without changing a single result.
template <typename T>
[[gnu::always_inline]] inline void FilterPadded(const T* __restrict padded, T* __restrict out,
                                                std::int32_t width) {
    const Weights<T> weights = WeightsAs<T>();
    const T* w = weights.w;
    const T* c = padded + kLowPassRadius;
    for (std::int32_t x = 0; x < width; ++x) {
        out[x] = w[5] * c[x] + w[6] * (c[x - 1] + c[x + 1]) + w[7] * (c[x - 2] + c[x + 2]) +
                 w[8] * (c[x - 3] + c[x + 3]) + w[9] * (c[x - 4] + c[x + 4]) +
                 w[10] * (c[x - 5] + c[x + 5]);
    }
}

// Eleven row pointers are more than the compiler will check for overlap at run time, so the
// loop says they do not overlap the output.
template <typename T>
[[gnu::always_inline]] inline void ColumnsOf(const T* __restrict r0, const T* __restrict r1,
                                             const T* __restrict r2, const T* __restrict r3,
                                             const T* __restrict r4, const T* __restrict r5,
                                             const T* __restrict r6, const T* __restrict r7,
                                             const T* __restrict r8, const T* __restrict r9,
                                             const T* __restrict r10, T* __restrict out,
                                             std::int32_t width) {
    const Weights<T> weights = WeightsAs<T>();
    const T* w = weights.w;
    for (std::int32_t x = 0; x < width; ++x) {
        out[x] = w[5] * r5[x] + w[6] * (r4[x] + r6[x]) + w[7] * (r3[x] + r7[x]) +
                 w[8] * (r2[x] + r8[x]) + w[9] * (r1[x] + r9[x]) + w[10] * (r0[x] + r10[x]);
    }
}

template <typename T>
[[gnu::always_inline]] inline void Columns(const T* const* rows, T* out, std::int32_t width) {
    ColumnsOf(rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7], rows[8],
              rows[9], rows[10], out, width);
}

}  // namespace

const std::array<double, kLowPassTaps>& LowPassWeights() {
    static const std::array<double, kLowPassTaps> weights = MakeWeights();
    return weights;
}

QUENBY_WIDE_CLONES void FilterPaddedRow(const float* padded, float* out, std::int32_t width) {
    FilterPadded(padded, out, width);
}
QUENBY_WIDE_CLONES void FilterPaddedRow(const double* padded, double* out, std::int32_t width) {
    FilterPadded(padded, out, width);
}
QUENBY_WIDE_CLONES void FilterColumns(const float* const* rows, float* out, std::int32_t width) {
    Columns(rows, out, width);
}
QUENBY_WIDE_CLONES void FilterColumns(const double* const* rows, double* out, std::int32_t width) {
    Columns(rows, out, width);
}

}  // namespace quality
