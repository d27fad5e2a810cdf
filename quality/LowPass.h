// The low-pass filter behind eye_psnr and ssim: a Gaussian of sigma 1.5 px over taps -5..5,
// normalised to sum 1, applied along one axis with clamped edges.
#pragma once

#include <array>
#include <cstdint>

// Each filter also comes in an AVX2 version, picked at load time where the processor has it:
// the same operations on wider registers, with no fused multiply-add, so the same results. Not
// under ThreadSanitizer, whose runtime is not up yet when the loader runs the choice.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define QUENBY_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QUENBY_WIDE_CLONES
#endif

namespace quality {

inline constexpr int kLowPassRadius = 5;
inline constexpr int kLowPassTaps = 2 * kLowPassRadius + 1;
inline constexpr double kLowPassSigma = 1.5;

// The weights of taps -5..5 (index 0 is tap -5), exp(-x²/(2σ²)) divided by their sum.
const std::array<double, kLowPassTaps>& LowPassWeights();

// out[x] = Σ_k w_k · padded[x + 5 + k] for x in 0..width-1; padded holds width + 10 values,
// the row with its first and last value repeated five times on either side.
void FilterPaddedRow(const float* padded, float* out, std::int32_t width);
void FilterPaddedRow(const double* padded, double* out, std::int32_t width);

// out[x] = Σ_k w_k · rows[k][x]: the vertical pass, rows being the eleven rows around the output
// row (repeated at the picture's edges).
void FilterColumns(const float* const* rows, float* out, std::int32_t width);
void FilterColumns(const double* const* rows, double* out, std::int32_t width);

}  // namespace quality
