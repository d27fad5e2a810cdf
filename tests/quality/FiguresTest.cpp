// The figures against a plain double-precision evaluation of their definitions: two-dimensional
// Gaussian sums with clamped coordinates, variances as weighted squared deviations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "halftone/Halftone.h"
#include "parallel/ThreadPool.h"
#include "quality/Figures.h"
#include "tests/support/TestPictures.h"

namespace {

using testing_support::Bgr;
using testing_support::WorkImage;

// Computes the figures a second time, slowly and straight from their formulas, and holds
// quality::MeasureFigures and FiguresMeter against the result. A picture is split into one Plane
// per channel, LowPass blurs each through Window, and Reference gathers errors, similarity, tone
// and colours from the raw and blurred values. Comparisons with Reference allow a small tolerance,
// because the order of summation differs. Comparisons between runs with other thread counts or
// band heights demand equal bits.
struct Plane {
    int width = 0, height = 0;
    std::vector<double> v;
    // Coordinates outside the plane read the nearest edge pixel: in a row of width 5, x = -3 gives
    // column 0 and x = 9 gives column 4. The plane must not be empty.
    double At(int x, int y) const {
        return v[static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * width +
                 std::clamp(x, 0, width - 1)];
    }
};

// Eleven Gaussian weights with a standard deviation of 1.5. They are divided by their sum, so that
// blurring a constant plane leaves it as it is.
std::vector<double> Weights() {
    std::vector<double> w;
    double sum = 0;
    for (int k = -5; k <= 5; ++k) {
        w.push_back(std::exp(-k * k / (2 * 1.5 * 1.5)));
        sum += w.back();
    }
    for (double& x : w) x /= sum;
    return w;
}

// Σ over the 11 × 11 window of w_i w_j f(x + j, y + i), with f reading clamped coordinates.
template <typename F>
double Window(F f) {
    // Computed once and kept, since Window runs several times for each pixel.
    static const std::vector<double> w = Weights();
    double sum = 0;
    for (int i = -5; i <= 5; ++i)
        for (int j = -5; j <= 5; ++j) sum += w[i + 5] * w[j + 5] * f(j, i);
    return sum;
}

Plane LowPass(const Plane& in) {
    // The copy provides the size and storage. Sums read from in alone, so pixels already blurred
    // never feed into their neighbours.
    Plane out = in;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x)
            out.v[static_cast<std::size_t>(y) * in.width + x] =
                Window([&](int dx, int dy) { return in.At(x + dx, y + dy); });
    return out;
}

Plane ChannelPlane(const WorkImage& image, int channel) {
    Plane p{image.width, image.height, {}};
    // Pixels are interleaved as blue, green, red, so stepping by 3 from the channel's offset picks
    // out one of them.
    for (std::size_t i = 0; i < image.bytes.size(); i += 3) p.v.push_back(image.bytes[i + channel]);
    return p;
}

double Psnr(double mse) {
    // Equal pictures have no error, and the case is split off to avoid dividing by zero. A mean
    // squared error of 100 gives 10 log10(650.25), about 28.13.
    return mse == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(255.0 * 255 / mse);
}

// psnr uses the raw bytes and eyePsnr the blurred channels. ssim compares the luma of the blurred
// channels, while tone is the mean luma difference of the raw ones, positive when the result is
// brighter.
quality::Figures Reference(const WorkImage& in, const WorkImage& out) {
    const double n = static_cast<double>(in.width) * in.height;
    quality::Figures f;
    double se = 0, eyeSe = 0, tone = 0;
    Plane lowIn[3], lowOut[3];
    for (int c = 0; c < 3; ++c) {
        lowIn[c] = LowPass(ChannelPlane(in, c));
        lowOut[c] = LowPass(ChannelPlane(out, c));
    }
    const double luma[3] = {0.114, 0.587, 0.299};  // blue, green, red
    // y is copied from x after x has been filled with zeros, so both luma planes start empty at
    // the right size.
    Plane x{in.width, in.height, std::vector<double>(in.width * in.height)}, y = x;
    for (std::size_t i = 0; i < x.v.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            const double d = double(out.bytes[3 * i + c]) - in.bytes[3 * i + c];
            se += d * d;
            tone += luma[c] * d;
            const double e = lowOut[c].v[i] - lowIn[c].v[i];
            eyeSe += e * e;
            // The weighted sum of blurred channels equals the blurred luma, so no further blur is
            // needed.
            x.v[i] += luma[c] * lowIn[c].v[i];
            y.v[i] += luma[c] * lowOut[c].v[i];
        }
    // These constants keep the quotient defined on flat or black areas: with no variance at all,
    // the second factor becomes c2 / c2 = 1.
    const double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
    double ssim = 0;
    for (int py = 0; py < in.height; ++py)
        for (int px = 0; px < in.width; ++px) {
            const double mx = Window([&](int dx, int dy) { return x.At(px + dx, py + dy); });
            const double my = Window([&](int dx, int dy) { return y.At(px + dx, py + dy); });
            // The mean is subtracted before squaring. Taking the difference of two large averages
            // instead would lose digits to cancellation.
            const double vx = Window([&](int dx, int dy) {
                const double d = x.At(px + dx, py + dy) - mx;
                return d * d;
            });
            const double vy = Window([&](int dx, int dy) {
                const double d = y.At(px + dx, py + dy) - my;
                return d * d;
            });
            const double cov = Window([&](int dx, int dy) {
                return (x.At(px + dx, py + dy) - mx) * (y.At(px + dx, py + dy) - my);
            });
            // Border pixels count like the others, as clamping gives them a full window, so the
            // sum is later divided by the full pixel count.
            ssim +=
                (2 * mx * my + c1) * (2 * cov + c2) / ((mx * mx + my * my + c1) * (vx + vy + c2));
        }
    std::set<std::uint32_t> colours;
    // Packs the three bytes into one number of 24 bits, so two pixels are equal exactly when their
    // numbers are.
    for (std::size_t i = 0; i < out.bytes.size(); i += 3)
        colours.insert(out.bytes[i] | out.bytes[i + 1] << 8 | out.bytes[i + 2] << 16);
    f.psnr = Psnr(se / (3 * n));
    f.eyePsnr = Psnr(eyeSe / (3 * n));
    f.ssim = ssim / n;
    f.tone = tone / n;
    f.colours = static_cast<std::uint32_t>(colours.size());
    return f;
}

// Runs without a thread pool. The order of the arguments matters, because tone changes its sign
// when they are swapped.
quality::Figures Measure(const WorkImage& in, const WorkImage& out) {
    return quality::MeasureFigures(in.bytes.data(), out.bytes.data(), in.width, in.height, nullptr);
}

void ExpectClose(double expected, double actual, const char* name) {
    SCOPED_TRACE(name);
    // Infinity minus infinity is not a number, so a comparison by distance would fail even for
    // equal infinities.
    if (std::isinf(expected)) {
        EXPECT_EQ(expected, actual);
        return;
    }
    // The tolerance is absolute up to a magnitude of 1 and relative above it: an expected 30 may
    // be off by 0.00003.
    EXPECT_NEAR(expected, actual, 1e-6 * std::max(1.0, std::abs(expected)));
}

void ExpectFigures(const quality::Figures& expected, const quality::Figures& actual) {
    ExpectClose(expected.psnr, actual.psnr, "psnr");
    ExpectClose(expected.eyePsnr, actual.eyePsnr, "eye_psnr");
    ExpectClose(expected.ssim, actual.ssim, "ssim");
    ExpectClose(expected.tone, actual.tone, "tone");
    EXPECT_EQ(expected.colours, actual.colours);
}

// Takes its picture by value, so the caller's original remains as the reference to measure
// against.
WorkImage Dithered(WorkImage image) {
    halftone::FloydSteinbergRgb3Bit(image.data(), image.width, image.height);
    return image;
}

// Sizes below, at and above the filter's reach of 5 and 10 pixels, none of them square, and one
// wider than a strip of 256 columns, the last strip narrower than that reach.
TEST(Figures, AgreeWithTheDefinitionsOnAsymmetricPictures) {
    const int sizes[][2] = {{1, 1}, {1, 7}, {9, 1}, {3, 2}, {6, 13}, {23, 17}, {40, 12}, {263, 12}};
    for (const auto& size : sizes) {
        const WorkImage in = testing_support::Awkward(size[0], size[1]);
        // One result resembles its input and the other is unrelated noise, so both high and low
        // similarity are covered.
        const WorkImage results[] = {Dithered(in),
                                     testing_support::RandomBytes(size[0], size[1], 7)};
        for (const WorkImage& out : results) {
            SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
            ExpectFigures(Reference(in, out), Measure(in, out));
        }
    }
}

// Bands meet at rows that depend on the thread count; no figure may move by a single bit.
TEST(Figures, DoNotDependOnTheThreadCountOfThePool) {
    // Of the thread counts below, only 1 and 7 divide 301 rows evenly, so most splits leave bands
    // of unequal height.
    const WorkImage in = testing_support::Awkward(270, 301);
    const WorkImage out = Dithered(in);
    const quality::Figures one = Measure(in, out);
    for (int threads : {1, 2, 3, 4, 7, 16}) {
        SCOPED_TRACE(threads);
        parallel::ThreadPool pool(threads);
        const quality::Figures f =
            quality::MeasureFigures(in.bytes.data(), out.bytes.data(), in.width, in.height, &pool);
        EXPECT_EQ(one.psnr, f.psnr);
        EXPECT_EQ(one.eyePsnr, f.eyePsnr);
        EXPECT_EQ(one.ssim, f.ssim);
        EXPECT_EQ(one.tone, f.tone);
        EXPECT_EQ(one.colours, f.colours);
    }
    // Equal results could still be equally wrong, so the baseline is checked against the
    // definitions as well.
    ExpectFigures(Reference(in, out), one);
}

// Bands of any height, measured in chunks whose ends fall anywhere: the meter's figures are the
// whole picture's, bit for bit. Chunks of a few rows put the window's edges within the filter's
// reach of every kind of row.
TEST(Figures, MeterGivenBandsEqualsTheWholePicture) {
    const WorkImage in = testing_support::Awkward(37, 203);
    const WorkImage out = Dithered(in);
    const quality::Figures whole = Measure(in, out);
    const std::size_t rowBytes = static_cast<std::size_t>(in.width) * 3;
    struct Case {
        std::vector<std::int32_t> bands;  // repeated to the end
        std::size_t chunkBytes;
    };
    const Case cases[] = {
        {{1}, 0},   {{7, 3}, rowBytes * 65},     {{64}, rowBytes * 100}, {{203}, 4u << 20},
        {{300}, 0}, {{11, 1, 48}, rowBytes * 70}};
    for (const Case& c : cases) {
        quality::FiguresMeter meter(in.width, in.height, c.chunkBytes);
        std::int32_t top = 0;
        for (std::size_t i = 0; top < in.height; ++i) {
            // The last band is cut to the rows left. With heights 7 and 3, forty bands reach row
            // 200, and the next 7 becomes 3; a height of 300 becomes one band of 203.
            const std::int32_t count = std::min(c.bands[i % c.bands.size()], in.height - top);
            // Bands are handed over from top to bottom without gaps, the same rows of both
            // pictures each time.
            meter.Add(in.bytes.data() + rowBytes * top, out.bytes.data() + rowBytes * top, count);
            top += count;
        }
        const quality::Figures f = meter.Result();
        SCOPED_TRACE(c.bands[0]);
        EXPECT_EQ(whole.psnr, f.psnr);
        EXPECT_EQ(whole.eyePsnr, f.eyePsnr);
        EXPECT_EQ(whole.ssim, f.ssim);
        EXPECT_EQ(whole.tone, f.tone);
        EXPECT_EQ(whole.colours, f.colours);
    }
}

TEST(Figures, IdenticalPicturesAreInfinitePsnrPerfectSsimAndNoTone) {
    const WorkImage in = testing_support::Awkward(17, 12);
    const quality::Figures f = Measure(in, in);
    EXPECT_EQ(std::numeric_limits<double>::infinity(), f.psnr);
    EXPECT_EQ(std::numeric_limits<double>::infinity(), f.eyePsnr);
    // Exact equality is meant here: with both pictures the same, numerator and denominator are
    // made of the same values.
    EXPECT_EQ(1.0, f.ssim);
    EXPECT_EQ(0.0, f.tone);
}

// A constant picture and the same plus 10: every figure follows by hand.
TEST(Figures, AConstantOffsetGivesTheKnownFigures) {
    const WorkImage in = testing_support::Uniform(19, 14, Bgr{100, 100, 100});
    const WorkImage out = testing_support::Uniform(19, 14, Bgr{110, 110, 110});
    const double c1 = (0.01 * 255) * (0.01 * 255);
    quality::Figures expected;
    // Every channel is off by 10, so the mean squared error is 100. Blurring leaves constant
    // pictures unchanged, so both ratios agree.
    expected.psnr = expected.eyePsnr = 10 * std::log10(255.0 * 255 / 100);
    // Without variance the second factor is 1, leaving (22000 + c1) / (22100 + c1), about 0.9955.
    expected.ssim = (2 * 100 * 110 + c1) / (100 * 100 + 110 * 110 + c1);
    // The luma weights add up to 1, so 10 in each channel is 10 in luma.
    expected.tone = 10;
    expected.colours = 1;
    ExpectFigures(expected, Measure(in, out));
}

TEST(Figures, CountTheDistinctColoursOfTheResult) {
    WorkImage out = testing_support::Uniform(5, 3, Bgr{0, 0, 0});
    out.Set(4, 2, Bgr{0, 0, 1});
    out.Set(0, 1, Bgr{1, 0, 0});
    out.Set(1, 1, Bgr{255, 255, 255});
    out.Set(2, 1, Bgr{255, 255, 255});
    // Black, the two near-blacks that differ in different channels, and white, which is set twice
    // but counts once. The input's own colour must not be counted.
    EXPECT_EQ(4u, Measure(testing_support::Uniform(5, 3, Bgr{9, 9, 9}), out).colours);
}

TEST(Figures, APictureWithoutPixelsEqualsItsResult) {
    // Gives the call valid pointers, though with a width of 0 there is no pixel to read.
    const std::uint8_t byte = 0;
    const quality::Figures f = quality::MeasureFigures(&byte, &byte, 0, 5, nullptr);
    EXPECT_EQ(std::numeric_limits<double>::infinity(), f.psnr);
    EXPECT_EQ(1.0, f.ssim);
    EXPECT_EQ(0u, f.colours);
}

}  // namespace
