// Work images for tests.
#include "tests/support/TestPictures.h"

namespace testing_support {

// Rows are packed without padding: at width 4, pixel (1, 2) starts at 3 * (2 * 4 + 1) = 27.
// Coordinates are not checked.
Bgr WorkImage::At(int x, int y) const {
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
    return {bytes[i], bytes[i + 1], bytes[i + 2]};
}

void WorkImage::Set(int x, int y, Bgr value) {
    const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
    bytes[i] = value.b;
    bytes[i + 1] = value.g;
    bytes[i + 2] = value.r;
}

// Calls pixel once per pixel in raster order. The seeded generators below carry state from call to
// call, so their pictures depend on that order.
WorkImage Generate(int width, int height, const std::function<Bgr(int x, int y)>& pixel) {
    WorkImage image{width, height,
                    std::vector<std::uint8_t>(3 * static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.Set(x, y, pixel(x, y));
    return image;
}

WorkImage Uniform(int width, int height, Bgr value) {
    return Generate(width, height, [value](int, int) { return value; });
}

WorkImage Gray(int width, int height, std::uint8_t value) {
    return Uniform(width, height, {value, value, value});
}

WorkImage Awkward(int width, int height, std::uint32_t seed) {
    // Unsigned arithmetic wraps, so a seed gives the same picture on every run; seed 0 starts from
    // 1.
    std::uint32_t state = seed * 2654435761u + 1;
    return Generate(width, height, [&state](int x, int y) {
        state = state * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after very few
        // steps.
        const auto noise = static_cast<std::uint8_t>(state >> 24);
        // Smooth ramps in different directions per channel, plus noise, plus the extremes.
        return Bgr{static_cast<std::uint8_t>((x * 37 + noise) & 0xFF),
                   static_cast<std::uint8_t>((y * 23 + (noise >> 1)) & 0xFF),
                   static_cast<std::uint8_t>(((x + y) % 3 == 0) ? 255 : (x * y * 11) & 0xFF)};
    });
}

// The by-value seed doubles as the generator's state, so the caller's copy is untouched. Unlike
// Awkward, each channel draws its own byte.
WorkImage RandomBytes(int width, int height, std::uint32_t seed) {
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<std::uint8_t>(seed >> 24);
    };
    // Braced initialisers are evaluated left to right: blue, green, red.
    return Generate(width, height, [&next](int, int) { return Bgr{next(), next(), next()}; });
}

// Too few values throw through at(), extra ones are ignored, and each is cut to 8 bits, so 256
// becomes 0.
WorkImage FromGrays(int width, int height, const std::vector<int>& grays) {
    return Generate(width, height, [&](int x, int y) {
        const auto v = static_cast<std::uint8_t>(grays.at(static_cast<std::size_t>(y) * width + x));
        return Bgr{v, v, v};
    });
}

// A pixel whose channels differ yields -1, which no gray value equals, so a stray colour shows up
// in a comparison.
std::vector<int> Grays(const WorkImage& image) {
    std::vector<int> grays;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const Bgr p = image.At(x, y);
            grays.push_back(p.b == p.g && p.g == p.r ? p.b : -1);
        }
    return grays;
}

// Spreads one channel over all three: 0 is blue, 1 green, and any other number red.
WorkImage Channel(const WorkImage& image, int channel) {
    return Generate(image.width, image.height, [&](int x, int y) {
        const Bgr p = image.At(x, y);
        const std::uint8_t v = channel == 0 ? p.b : channel == 1 ? p.g : p.r;
        return Bgr{v, v, v};
    });
}

}  // namespace testing_support
