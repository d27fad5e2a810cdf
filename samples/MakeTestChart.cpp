// Draws the bundled test chart: ramps, a colour field, a zone plate and fine detail, so every
// halftoning method has smooth tones, saturated colour and high frequencies to show on.
// Usage: make-test-chart OUTPUT.bmp   (writes 440 × 415 pixels, 24 bits, bottom-up rows)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "image/BmpFormat.h"

namespace {

constexpr int kWidth = 440;
constexpr int kHeight = 415;

struct Rgb {
    int r, g, b;
};

std::uint8_t Clamp(double v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : std::lround(v));
}

Rgb Hue(double h, double value) {
    // h in [0, 6): the six sectors of the colour wheel, fully saturated.
    const double f = h - std::floor(h);
    const int sector = static_cast<int>(std::floor(h)) % 6;
    double r = 0, g = 0, b = 0;
    switch (sector) {
        case 0:
            r = 1, g = f;
            break;
        case 1:
            r = 1 - f, g = 1;
            break;
        case 2:
            g = 1, b = f;
            break;
        case 3:
            g = 1 - f, b = 1;
            break;
        case 4:
            r = f, b = 1;
            break;
        default:
            r = 1, b = 1 - f;
            break;
    }
    return {Clamp(r * value * 255), Clamp(g * value * 255), Clamp(b * value * 255)};
}

Rgb Pixel(int x, int y) {
    const int ramp = x * 255 / (kWidth - 1);
    if (y < 40) return {ramp, ramp, ramp};
    if (y < 70) return {ramp, 0, 0};
    if (y < 100) return {0, ramp, 0};
    if (y < 130) return {0, 0, ramp};
    if (y < 280) {
        if (x < 220) {
            // Hue across, from full colour at the top to white at the bottom.
            const Rgb c = Hue(x * 6.0 / 220, 1.0);
            const double t = (y - 130) / 149.0;
            return {Clamp(c.r + (255 - c.r) * t), Clamp(c.g + (255 - c.g) * t),
                    Clamp(c.b + (255 - c.b) * t)};
        }
        // Zone plate: frequency grows with the distance from the centre.
        const double dx = x - 330, dy = y - 205;
        const int v = Clamp(127.5 + 127.5 * std::cos((dx * dx + dy * dy) * 0.012));
        return {v, v, v};
    }
    if (y < 320) {
        const int step = (x * 16 / kWidth) * 17;  // a 16-step wedge
        return {step, step, step};
    }
    if (x < 220) {
        // Fine detail: one-pixel lines, a checkerboard and a diagonal hatch.
        if (x < 73) return (x % 2) ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
        if (x < 146) return ((x + y) % 2) ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
        return ((x - y) % 6 == 0) ? Rgb{0, 0, 0} : Rgb{230, 220, 200};
    }
    // Skin-like and pastel tones on a soft radial gradient.
    const double dx = x - 330, dy = y - 367;
    const double d = std::sqrt(dx * dx + dy * dy) / 120.0;
    return {Clamp(225 - 90 * d), Clamp(180 - 70 * d), Clamp(150 - 40 * d)};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-test-chart OUTPUT.bmp\n");
        return 2;
    }
    const std::uint32_t stride = static_cast<std::uint32_t>(image::StrideOf(24, kWidth));
    const auto headers = image::EncodeBmpHeaders(kWidth, kHeight, stride, {2835, 2835});  // 72 dpi
    std::vector<std::uint8_t> out(headers->begin(), headers->end());
    for (int row = 0; row < kHeight; ++row) {
        const int y = kHeight - 1 - row;  // bottom line first
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = Pixel(x, y);
            out.push_back(static_cast<std::uint8_t>(c.b));
            out.push_back(static_cast<std::uint8_t>(c.g));
            out.push_back(static_cast<std::uint8_t>(c.r));
        }
        for (std::uint32_t pad = kWidth * 3; pad < stride; ++pad) out.push_back(0);
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
