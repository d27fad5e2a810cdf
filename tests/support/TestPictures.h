// Work images for tests: uniform fills, pictures whose channels differ, pixel access.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace testing_support {

struct Bgr {
    std::uint8_t b = 0, g = 0, r = 0;
    friend bool operator==(const Bgr&, const Bgr&) = default;
};

// A work image: width × height pixels, top-down, 3 bytes per pixel, no fill bytes.
struct WorkImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> bytes;

    std::uint8_t* data() { return bytes.data(); }
    Bgr At(int x, int y) const;
    void Set(int x, int y, Bgr value);
};

WorkImage Uniform(int width, int height, Bgr value);
WorkImage Gray(int width, int height, std::uint8_t value);
WorkImage Generate(int width, int height, const std::function<Bgr(int x, int y)>& pixel);
// Asymmetric, with three different channels, so swaps, flips and index mix-ups show.
WorkImage Awkward(int width, int height, std::uint32_t seed = 1);
// Bytes from a small linear congruential generator started at seed, in raster order and blue,
// green, red within a pixel.
WorkImage RandomBytes(int width, int height, std::uint32_t seed);

// A gray picture from its values in raster order (three equal bytes per pixel).
WorkImage FromGrays(int width, int height, const std::vector<int>& grays);
// The value of each pixel in raster order, or -1 for a pixel whose three bytes differ.
std::vector<int> Grays(const WorkImage& image);
// One channel (0 blue, 1 green, 2 red) of a picture, as a gray picture of the same size.
WorkImage Channel(const WorkImage& image, int channel);

}  // namespace testing_support
