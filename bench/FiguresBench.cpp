// Time of the quality figures of a 4096 × 4096 result against its input, to set beside the
// method benchmarks: the figures should cost no more than one per-channel Floyd–Steinberg render.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "halftone/Halftone.h"
#include "parallel/ThreadCount.h"
#include "parallel/ThreadPool.h"
#include "quality/Figures.h"

namespace {

void Figures(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    std::vector<std::uint8_t> input(3 * static_cast<std::size_t>(size) * size);
    std::uint32_t seed = 12345;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>(seed >> 28) - 8;
            std::uint8_t* p = &input[3 * (static_cast<std::size_t>(y) * size + x)];
            p[0] = static_cast<std::uint8_t>(std::clamp(x * 255 / size + noise, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(y * 255 / size + noise, 0, 255));
            p[2] =
                static_cast<std::uint8_t>(std::clamp((x + y) * 255 / (2 * size) + noise, 0, 255));
        }
    std::vector<std::uint8_t> result = input;
    halftone::FloydSteinbergRgb9Bit(result.data(), size, size);
    const int threads =
        state.range(1) > 0 ? static_cast<int>(state.range(1)) : parallel::MachineThreads();
    parallel::ThreadPool pool(threads);
    for (auto _ : state) {
        const quality::Figures f =
            quality::MeasureFigures(input.data(), result.data(), size, size, &pool);
        benchmark::DoNotOptimize(f);
    }
    state.SetItemsProcessed(state.iterations() * size * size);
}

// Arguments: the picture's side, the threads of the pool (0: the machine's).
BENCHMARK(Figures)
    ->Args({1024, 1})
    ->Args({4096, 1})
    ->Args({4096, 4})
    ->Args({4096, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
