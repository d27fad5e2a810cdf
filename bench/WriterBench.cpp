// Encoding a method's 4096 × 4096 result as PNG (and PBM), on one thread and on every processor,
// to set beside the method's own time in the method benchmarks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <thread>

#include "image/BmpFormat.h"
#include "image/PictureWriter.h"
#include "parallel/ThreadPool.h"
#include "pipeline/ProcessPicture.h"
#include "platform/MemoryFile.h"

namespace {

// Builds one synthetic picture per method code, runs the method on it in memory, and times only
// the encoding of the outcome. Arguments supplies pairs of code and thread count, WritePng and
// WritePbm fix the format, and Encode reads the pair back by position and fetches the picture
// through Result. Result keeps its pictures in a static map, so runs with the same code encode the
// same pixels whatever their thread count.
constexpr int kSize = 4096;

// A photo-like picture after the method code, made once per code; null when the method failed.
const image::CMyDIB* Result(int code) {
    // The map owns the pictures until the program ends, so the plain pointer handed out stays
    // good. A code that fails leaves a null entry, and the next call for it tries again.
    static std::map<int, std::unique_ptr<image::CMyDIB>> results;
    auto& picture = results[code];
    if (!picture) {
        const auto headers = image::EncodeBmpHeaders(kSize, kSize, image::StrideOf(24, kSize));
        std::vector<std::uint8_t> file(headers->begin(), headers->end());
        // A row of 4096 pixels takes 12288 bytes, a multiple of 4, so the rows need no fill and
        // the pixels follow one another without gaps.
        file.resize(file.size() + 3 * static_cast<std::size_t>(kSize) * kSize);
        std::uint8_t* p = file.data() + headers->size();
        std::uint32_t state = 12345;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x, p += 3) {
                state = state * 1664525u + 1013904223u;
                // The top four bits give 0 to 15, so the noise runs from -8 to 7. The clamps below
                // keep a value such as 0 - 8 from wrapping round to 248 in a byte.
                const int noise = static_cast<int>(state >> 28) - 8;
                p[0] = static_cast<std::uint8_t>(std::clamp(x * 255 / kSize + noise, 0, 255));
                p[1] = static_cast<std::uint8_t>(std::clamp(y * 255 / kSize + noise, 0, 255));
                p[2] = static_cast<std::uint8_t>(
                    std::clamp((x + y) * 255 / (2 * kSize) + noise, 0, 255));
            }
        platform::MemoryFile in(std::move(file));
        picture = std::make_unique<image::CMyDIB>();
        const pipeline::RenderSpec settings{pipeline::FindMethod(code), 0, false};
        if (!picture->Read(in) ||
            pipeline::ProcessPicture(*picture, settings) != pipeline::Applied::kRan) {
            picture.reset();
            return nullptr;
        }
        picture->ReleaseWork();
    }
    return picture.get();
}

void Encode(benchmark::State& state, image::OutputFormat format) {
    // The picture and the pool are made before the timed loop, so neither counts towards the
    // encoding time.
    const image::CMyDIB* picture = Result(static_cast<int>(state.range(0)));
    if (!picture) {
        state.SkipWithError("cannot make the method's result");
        return;
    }
    parallel::ThreadPool pool(static_cast<int>(state.range(1)));
    std::size_t size = 0;
    for (auto _ : state) {
        const image::EncodedFile file = image::EncodePicture(*picture, format, &pool);
        if (!file.refusal.empty()) {
            state.SkipWithError(file.refusal.c_str());
            break;
        }
        size = file.bytes.size();
        benchmark::DoNotOptimize(file.bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

// Codes 16 and 30 give black and white, 101 and 201 eight colours; threads 1 and all.
void Arguments(benchmark::internal::Benchmark* b) {
    // hardware_concurrency returns 0 when the count is unknown; the maximum turns that into one
    // thread.
    const int all = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (const int code : {16, 30, 101, 201})
        for (const int threads : {1, all}) b->Args({code, threads});
    b->ArgNames({"code", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

void WritePng(benchmark::State& state) {
    Encode(state, image::OutputFormat::kPng);
}
void WritePbm(benchmark::State& state) {
    Encode(state, image::OutputFormat::kPbm);
}

BENCHMARK(WritePng)->Apply(Arguments);
// PBM holds black and white alone, so it runs on code 30 and not on the eight-colour codes of
// Arguments.
BENCHMARK(WritePbm)
    ->Args({30, 1})
    ->ArgNames({"code", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
