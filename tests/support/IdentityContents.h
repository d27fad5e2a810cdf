// The pictures the identity tests render every method on, tuned against plain and whole against
// banded: random bytes, the largest errors either way, flat grays on both sides of the middle, a
// ramp and the awkward chart.
#pragma once

#include <cstdint>

#include "tests/support/TestPictures.h"

namespace testing_support {

struct IdentityContent {
    const char* name;
    WorkImage (*make)(int width, int height);
};

inline const IdentityContent kIdentityContents[] = {
    {"random bytes",
     [](int w, int h) { return RandomBytes(w, h, static_cast<std::uint32_t>(w * 7919 + h)); }},
    {"random extremes",  // every byte 0 or 255: the largest errors either way
     [](int w, int h) {
         WorkImage image = RandomBytes(w, h, static_cast<std::uint32_t>(w * 31 + h * 17 + 5));
         for (std::uint8_t& byte : image.bytes) byte = byte & 0x80 ? 255 : 0;
         return image;
     }},
    {"black", [](int w, int h) { return Gray(w, h, 0); }},
    {"white", [](int w, int h) { return Gray(w, h, 255); }},
    {"gray 128", [](int w, int h) { return Gray(w, h, 128); }},
    {"gray 127", [](int w, int h) { return Gray(w, h, 127); }},
    {"gray ramp",
     [](int w, int h) {
         return Generate(w, h, [](int x, int y) {
             const auto v = static_cast<std::uint8_t>((x * 5 + y * 3) & 0xFF);
             return Bgr{v, v, v};
         });
     }},
    {"awkward", [](int w, int h) { return Awkward(w, h, 7); }},
};

}  // namespace testing_support
