// The quality figures of a halftone result against the picture its method was given.
//
// Both pictures are work images of the same size (width × height pixels, top-down, 3 bytes per
// pixel in the order blue, green, red, rows of exactly width × 3 bytes, as halftone/Halftone.h
// describes). With R, G, B the channels and Y = 0.299 R + 0.587 G + 0.114 B the luma:
// - psnr: 10 log10(255² / MSE), MSE over the three channels of every pixel; +inf when equal.
// - eyePsnr: the same after low-passing both pictures per channel by the Gaussian of
//   quality/LowPass.h (σ = 1.5 px, taps -5..5 normalised to sum 1, clamped edges).
// - ssim: the mean over every pixel of the SSIM of the luma of the two low-passed pictures,
//   local means, population variances and covariance by the same Gaussian, C1 = (0.01·255)²,
//   C2 = (0.03·255)².
// - tone: the mean luma of the result less the mean luma of the input.
// - colours: the number of distinct colours in the result.
// Every figure is within 1e-6 relative of a double-precision evaluation of its formula, and
// does not depend on the thread count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace parallel {
class ThreadPool;
}

namespace quality {

// The picture a result was measured against (quality/Reference.h).
enum class Reference { kOriginal, kGray };

struct Figures {
    double psnr = 0;
    double eyePsnr = 0;
    double ssim = 0;
    double tone = 0;
    std::uint32_t colours = 0;
    Reference reference = Reference::kOriginal;  // MeasureFigures leaves it so
};

// The figures of result against input, in bands of rows on the pool's threads, or on the calling
// thread alone when pool is null. A picture without pixels equals its result: psnr and
// eyePsnr +inf, ssim 1, tone 0, colours 0. Each band takes about 2.3 MiB whatever the picture's
// size (a set of every colour and the rows of one strip of 256 columns); std::bad_alloc is thrown
// when that cannot be had.
[[nodiscard]] Figures MeasureFigures(const std::uint8_t* input, const std::uint8_t* result,
                                     std::int32_t width, std::int32_t height,
                                     parallel::ThreadPool* pool);

// The same figures of pictures given a band of rows at a time, top-down, in order: no whole
// picture is held, only the rows the low-pass filter reaches (about 4 MiB of each picture and
// twenty rows). The figures equal MeasureFigures's bit for bit, whatever the bands' heights.
class FiguresMeter {
public:
    // Rows are measured once about chunkBytes of each picture wait (at least 64 rows). Without
    // countColours, colours is left 0 for a caller that knows them, and the meter needs no set of
    // every colour.
    FiguresMeter(std::int32_t width, std::int32_t height, std::size_t chunkBytes = 4u << 20,
                 bool countColours = true);
    ~FiguresMeter();
    FiguresMeter(const FiguresMeter&) = delete;
    FiguresMeter& operator=(const FiguresMeter&) = delete;

    // The next count rows of both (width × 3 bytes each); rows past the height are ignored.
    // std::bad_alloc is thrown when the window cannot grow.
    void Add(const std::uint8_t* input, const std::uint8_t* result, std::int32_t count);
    // Once every row has been added.
    [[nodiscard]] Figures Result() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace quality
