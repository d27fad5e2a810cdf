// Scalar loops, and on x86 a byte-shuffle version of each that writes four pixels at a time,
// chosen once at run time. Both write the same bytes.
#include "halftone/PackedOutput.h"

#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUENBY_SHUFFLE_OUTPUT 1
#endif

namespace halftone {
namespace {

void GrayScalar(std::uint8_t* p, const std::int32_t* packed, std::int32_t from,
                std::int32_t width) {
    for (std::int32_t x = from; x < width; ++x) {
        std::uint8_t* b = p + 3 * static_cast<std::ptrdiff_t>(x);
        b[0] = b[1] = b[2] = static_cast<std::uint8_t>(packed[x]);
    }
}

void RgbScalar(std::uint8_t* p, const std::int32_t* packed0, const std::int32_t* packed1,
               const std::int32_t* packed2, std::int32_t from, std::int32_t width) {
    for (std::int32_t x = from; x < width; ++x) {
        std::uint8_t* b = p + 3 * static_cast<std::ptrdiff_t>(x);
        b[0] = static_cast<std::uint8_t>(packed0[x]);
        b[1] = static_cast<std::uint8_t>(packed1[x]);
        b[2] = static_cast<std::uint8_t>(packed2[x]);
    }
}

#if QUENBY_SHUFFLE_OUTPUT

bool HasShuffle() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

// Four pixels a step: 12 bytes from a 16-byte store, whose last 4 bytes the next step (or the
// scalar tail) overwrites. So a step needs 16 bytes of row from its first pixel on: x + 6 ≤ width.
// Returns the first pixel left to the scalar loop.
[[gnu::target("ssse3")]] std::int32_t GrayShuffle(std::uint8_t* p, const std::int32_t* packed,
                                                  std::int32_t width) {
    const __m128i spread = _mm_setr_epi8(0, 0, 0, 4, 4, 4, 8, 8, 8, 12, 12, 12, -1, -1, -1, -1);
    std::int32_t x = 0;
    for (; x + 6 <= width; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 3 * static_cast<std::ptrdiff_t>(x)),
                         _mm_shuffle_epi8(v, spread));
    }
    return x;
}

[[gnu::target("ssse3")]] std::int32_t RgbShuffle(std::uint8_t* p, const std::int32_t* packed0,
                                                 const std::int32_t* packed1,
                                                 const std::int32_t* packed2, std::int32_t width) {
    // The low byte of entry i goes to byte 3 i + c, for plane c.
    const __m128i at0 = _mm_setr_epi8(0, -1, -1, 4, -1, -1, 8, -1, -1, 12, -1, -1, -1, -1, -1, -1);
    const __m128i at1 = _mm_setr_epi8(-1, 0, -1, -1, 4, -1, -1, 8, -1, -1, 12, -1, -1, -1, -1, -1);
    const __m128i at2 = _mm_setr_epi8(-1, -1, 0, -1, -1, 4, -1, -1, 8, -1, -1, 12, -1, -1, -1, -1);
    std::int32_t x = 0;
    for (; x + 6 <= width; x += 4) {
        const auto load = [x](const std::int32_t* packed) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed + x));
        };
        const __m128i bytes = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(load(packed0), at0),
                                                        _mm_shuffle_epi8(load(packed1), at1)),
                                           _mm_shuffle_epi8(load(packed2), at2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 3 * static_cast<std::ptrdiff_t>(x)), bytes);
    }
    return x;
}

#endif

}  // namespace

void WriteGrayFromPacked(std::uint8_t* p, const std::int32_t* packed, std::int32_t width) {
    std::int32_t from = 0;
#if QUENBY_SHUFFLE_OUTPUT
    if (HasShuffle()) from = GrayShuffle(p, packed, width);
#endif
    GrayScalar(p, packed, from, width);
}

void WriteRgbFromPacked(std::uint8_t* p, const std::int32_t* packed0, const std::int32_t* packed1,
                        const std::int32_t* packed2, std::int32_t width) {
    std::int32_t from = 0;
#if QUENBY_SHUFFLE_OUTPUT
    if (HasShuffle()) from = RgbShuffle(p, packed0, packed1, packed2, width);
#endif
    RgbScalar(p, packed0, packed1, packed2, from, width);
}

}  // namespace halftone
