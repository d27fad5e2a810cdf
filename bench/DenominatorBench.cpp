// What a denominator that is no power of two costs the per-share rows: the same twelve taps
// over 48 and over 64, black and white and per channel, on one thread. Over 64 every share is a
// shift; over 48 a multiply by the reciprocal and a correction to the floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "halftone/DiffusionFilters.h"
#include "halftone/Halftone.h"
#include "halftone/RoundedKernel.h"

namespace {

constexpr int kSize = 1024;
// Goes to the per-channel run alone; the black and white one takes no level count.
constexpr std::int32_t kLevels = 6;

// The weights add up to 48. Over 48 the shares therefore stand for the whole error, over 64 for
// three quarters of it, so the two outputs differ while the taps stay the same.
template <std::int32_t kDenominator>
constexpr halftone::Filter<12> kTwelveTaps{{{1, 0, 7},
                                            {2, 0, 5},
                                            {-2, 1, 3},
                                            {-1, 1, 5},
                                            {0, 1, 7},
                                            {1, 1, 5},
                                            {2, 1, 3},
                                            {-2, 2, 1},
                                            {-1, 2, 3},
                                            {0, 2, 5},
                                            {1, 2, 3},
                                            {2, 2, 1}},
                                           kDenominator};

// Built once on first use and then shared, so every benchmark starts from the same bytes.
const std::vector<std::uint8_t>& Pristine() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(3 * static_cast<std::size_t>(kSize) * kSize);
        std::uint32_t state = 12345;
        for (std::size_t i = 0; i < b.size(); ++i) {
            state = state * 1664525u + 1013904223u;
            // A ramp from left to right with noise on each byte. The top four bits give 0 to 15,
            // less 8: at x = 512 the ramp is 127, so bytes run from 119 to 134. The clamp matters
            // at the edges, where x = 0 could give -8.
            const int x = static_cast<int>(i / 3 % kSize), noise = static_cast<int>(state >> 28);
            b[i] = static_cast<std::uint8_t>(std::clamp(x * 255 / kSize + noise - 8, 0, 255));
        }
        return b;
    }();
    return bytes;
}

template <std::int32_t kDenominator, bool kColour>
void Rows(benchmark::State& state) {
    using Kernel = halftone::RoundedKernel<kTwelveTaps<kDenominator>>;
    const std::vector<std::uint8_t>& pristine = Pristine();
    std::vector<std::uint8_t> work(pristine.size());
    for (auto _ : state) {
        // The kernel works in place, so each pass needs a fresh copy. The copy is timed too, at
        // the same cost for both denominators.
        std::memcpy(work.data(), pristine.data(), pristine.size());
        const halftone::Diffusion done =
            kColour ? Kernel::RgbN(work.data(), kSize, kSize, kLevels, halftone::SystemPlanes())
                    : Kernel::Mono(work.data(), kSize, kSize, halftone::SystemPlanes());
        // A failed run is reported as an error instead of as a time, and the loop has to be left
        // after that.
        if (done != halftone::Diffusion::kDone) {
            state.SkipWithError("no memory for the error rows");
            break;
        }
        // Keeps the compiler from dropping writes whose results nobody reads.
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    // Counts pixels, not bytes, so the rate reads as pixels per second.
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

// Compare within a pair, 48 against 64; only the denominator differs there.
BENCHMARK(Rows<48, false>)->Name("TwelveTapsMono/48")->Unit(benchmark::kMillisecond);
BENCHMARK(Rows<64, false>)->Name("TwelveTapsMono/64")->Unit(benchmark::kMillisecond);
BENCHMARK(Rows<48, true>)->Name("TwelveTapsRgbN/48")->Unit(benchmark::kMillisecond);
BENCHMARK(Rows<64, true>)->Name("TwelveTapsRgbN/64")->Unit(benchmark::kMillisecond);

}  // namespace
