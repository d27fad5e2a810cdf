// Throughput of every method and of the reader, in pixels per second.
//
// Each method benchmark copies a pristine picture into the work buffer and then runs the method
// on it; "CopyBaseline" does the copy alone, so a method's own cost is its time less that one.
// Every method runs on pools of 1, 2 and 4 threads and of all the machine's ("threads:"), and
// once more within one display of the dialog ("Display..."), on one thread and on all; each
// diffusion method also with the serpentine scan ("Serpentine...") and in linear light
// ("Linear..."), on one thread.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "halftone/BuiltInPalettes.h"
#include "halftone/Threads.h"
#include "image/BmpFormat.h"
#include "image/MyDIB.h"
#include "parallel/ThreadCount.h"
#include "parallel/ThreadPool.h"
#include "pipeline/Display.h"
#include "pipeline/MethodCodes.h"
#include "platform/ReplaceFile.h"
#include "surface/MemorySurface.h"

namespace {

constexpr int kSizes[] = {1024, 4096};
constexpr std::int32_t kLevels = 6;  // not a power of two, so no level arithmetic folds away

// A photo-like picture: smooth ramps per channel with a little noise, the same on every run.
const std::vector<std::uint8_t>& Pristine(int size) {
    static std::vector<std::uint8_t> pictures[2];
    std::vector<std::uint8_t>& bytes = pictures[size == kSizes[0] ? 0 : 1];
    if (bytes.empty()) {
        bytes.resize(3 * static_cast<std::size_t>(size) * size);
        std::uint32_t state = 12345;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                state = state * 1664525u + 1013904223u;
                const int noise = static_cast<int>(state >> 28) - 8;
                std::uint8_t* p = &bytes[3 * (static_cast<std::size_t>(y) * size + x)];
                p[0] = static_cast<std::uint8_t>(std::clamp(x * 255 / size + noise, 0, 255));
                p[1] = static_cast<std::uint8_t>(std::clamp(y * 255 / size + noise, 0, 255));
                p[2] = static_cast<std::uint8_t>(
                    std::clamp((x + y) * 255 / (2 * size) + noise, 0, 255));
            }
    }
    return bytes;
}

void CopyBaseline(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const std::vector<std::uint8_t>& pristine = Pristine(size);
    std::vector<std::uint8_t> work(pristine.size());
    for (auto _ : state) {
        std::memcpy(work.data(), pristine.data(), pristine.size());
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * size * size);
}

// One pool of each size, made when first asked for, as a program makes one.
parallel::ThreadPool& Pool(int threads) {
    static std::map<int, std::unique_ptr<parallel::ThreadPool>> pools;
    std::unique_ptr<parallel::ThreadPool>& pool = pools[threads];
    if (!pool) pool = std::make_unique<parallel::ThreadPool>(threads);
    return *pool;
}

// The palette the palette methods dither to: seven colours far apart, an e-paper panel's.
std::shared_ptr<const halftone::Palette> PaletteOf(const pipeline::MethodInfo& method) {
    static const auto acep7 =
        std::make_shared<const halftone::Palette>(halftone::FindBuiltInPalette("acep7")->palette);
    return method.NeedsPalette() ? acep7 : nullptr;
}

void Method(benchmark::State& state, int code, halftone::MethodOptions options) {
    const int size = static_cast<int>(state.range(0));
    const std::vector<std::uint8_t>& pristine = Pristine(size);
    std::vector<std::uint8_t> work(pristine.size());
    const pipeline::MethodInfo& method = *pipeline::FindMethod(code);
    const halftone::ThreadPoolScope poolScope(&Pool(static_cast<int>(state.range(1))));
    for (auto _ : state) {
        std::memcpy(work.data(), pristine.data(), pristine.size());
        if (pipeline::ApplyMethod(method, kLevels, {PaletteOf(method).get()}, work.data(), size,
                                  size, halftone::SystemPlanes(),
                                  options) != pipeline::Applied::kRan) {
            state.SkipWithError("the method did not run");
            break;
        }
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * size * size);
}

// A file of this run's own in the temporary folder: runs side by side must not share one.
std::string ScratchPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("quenby-bench-" + std::to_string(getpid()) + "-" + name))
        .string();
}

// Load + BitsToWork + WorkToBits of a 4096 × 4096 file.
void Reader(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const std::string path = ScratchPath(std::to_string(size) + ".bmp");
    {
        // Widths of a multiple of 4 need no fill, so the pristine bytes are the rows as they are.
        const auto headers = image::EncodeBmpHeaders(size, size, image::StrideOf(24, size));
        if (!headers || platform::WriteFileReplacing(path, {*headers, Pristine(size)}) != 0) {
            state.SkipWithError("cannot write the benchmark picture");
            return;
        }
    }
    for (auto _ : state) {
        image::CMyDIB picture;
        if (!picture.Load(path)) {
            state.SkipWithError("cannot read the benchmark picture");
            break;
        }
        picture.BitsToWork();
        picture.WorkToBits();
        benchmark::DoNotOptimize(picture.GetBits());
    }
    state.SetItemsProcessed(state.iterations() * size * size);
    std::remove(path.c_str());
}

// One display of the dialog on a 12-megapixel picture (4096 × 3072): the two loads, the two
// draws into frames of the dialog's size and the method, through the in-memory surfaces.
void Display(benchmark::State& state, int code) {
    constexpr int kWidth = 4096, kHeight = 3072;
    const std::string path = ScratchPath("display.bmp");
    {
        const std::span<const std::uint8_t> rows(Pristine(kWidth).data(),
                                                 3 * static_cast<std::size_t>(kWidth) * kHeight);
        const auto headers = image::EncodeBmpHeaders(kWidth, kHeight, image::StrideOf(24, kWidth));
        if (!headers || platform::WriteFileReplacing(path, {*headers, rows}) != 0) {
            state.SkipWithError("cannot write the benchmark picture");
            return;
        }
    }
    surface::MemorySurface left({480, 360}), right({480, 360});
    pipeline::RenderSpec settings{pipeline::FindMethod(code), kLevels, false};
    settings.palette = PaletteOf(*settings.method);
    bool failed = false;
    const halftone::ThreadPoolScope poolScope(&Pool(static_cast<int>(state.range(0))));
    for (auto _ : state)
        pipeline::ShowDisplay(
            left, right, settings, [&](std::string_view) { failed = true; }, path);
    if (failed) state.SkipWithError("the display showed a message");
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
    std::remove(path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const std::set<int> threadCounts = {1, 2, 4, parallel::MachineThreads()};
    for (int size : kSizes) {
        benchmark::RegisterBenchmark("CopyBaseline", CopyBaseline)
            ->Arg(size)
            ->Unit(benchmark::kMillisecond);
        for (const pipeline::MethodInfo& m : pipeline::Methods())
            for (const int threads : threadCounts)
                benchmark::RegisterBenchmark(std::string(m.function).c_str(), Method, m.code,
                                             halftone::MethodOptions{})
                    ->Args({size, threads})
                    ->ArgNames({"", "threads"})
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
        // The serpentine scan runs on one thread whatever the pool, and so does linear light on
        // the methods with their own share and level rules.
        halftone::MethodOptions serpentine, linear;
        serpentine.serpentine = true;
        linear.linear = true;
        for (const pipeline::MethodInfo& m : pipeline::Methods()) {
            if (m.Takes(pipeline::MethodOption::kSerpentine))
                benchmark::RegisterBenchmark(("Serpentine" + std::string(m.function)).c_str(),
                                             Method, m.code, serpentine)
                    ->Args({size, 1})
                    ->ArgNames({"", "threads"})
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            if (m.Takes(pipeline::MethodOption::kLinear))
                benchmark::RegisterBenchmark(("Linear" + std::string(m.function)).c_str(), Method,
                                             m.code, linear)
                    ->Args({size, 1})
                    ->ArgNames({"", "threads"})
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
        }
    }
    for (const pipeline::MethodInfo& m : pipeline::Methods())
        for (const int threads : {1, parallel::MachineThreads()})
            benchmark::RegisterBenchmark(("Display" + std::string(m.function)).c_str(), Display,
                                         m.code)
                ->Arg(threads)
                ->ArgNames({"threads"})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    benchmark::RegisterBenchmark("Reader", Reader)->Arg(4096)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
