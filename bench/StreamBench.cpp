// The streaming path against the whole-picture path, per method, at 4096 × 4096:
// - StreamBands: the method over a loaded picture band by band in its stored rows (what the
//   command line does for inputs it cannot stream), against the same picture's Method kernel;
// - StreamFile and WholeFile: a 24-bit BMP file into a BMP file, as a stream of row bands
//   (RenderFileStream) and as load, process, write; both sync the file they write.
// Diffusion streams run on one thread; the whole picture's methods on the pool given.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "halftone/Threads.h"
#include "image/BmpFormat.h"
#include "image/MyDIB.h"
#include "image/OutputFormat.h"
#include "image/PictureWriter.h"
#include "parallel/ThreadCount.h"
#include "parallel/ThreadPool.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/ProcessPicture.h"
#include "platform/ReplaceFile.h"
#include "stream/BandedRows.h"
#include "stream/FileStream.h"

namespace {

constexpr int kSize = 4096;
constexpr std::int32_t kLevels = 6;

std::string BenchPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// Where the input picture goes; removed when the program ends (declared before its remover, so
// it outlives it).
const std::string kInputPath = BenchPath("quenby-stream-bench-in.bmp");

struct RemoveInput {
    bool made = false;
    ~RemoveInput() {
        if (made) std::remove(kInputPath.c_str());
    }
} removeInput;

// A photo-like picture as a file, made once: ramps per channel with a little noise. Empty when it
// cannot be written.
const std::string& InputFile() {
    static const std::string path = [] {
        std::vector<std::uint8_t> rows(3 * static_cast<std::size_t>(kSize) * kSize);
        std::uint32_t state = 12345;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            state = state * 1664525u + 1013904223u;
            const std::size_t pixel = i / 3;
            const int x = static_cast<int>(pixel % kSize), y = static_cast<int>(pixel / kSize);
            const int ramp = (i % 3 == 0 ? x : i % 3 == 1 ? y : (x + y) / 2) * 255 / kSize;
            const int v = ramp + static_cast<int>(state >> 28) - 8;
            rows[i] = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
        }
        const auto headers = image::EncodeBmpHeaders(kSize, kSize, image::StrideOf(24, kSize));
        if (!headers || platform::WriteFileReplacing(kInputPath, {*headers, rows}) != 0)
            return std::string();
        removeInput.made = true;
        return kInputPath;
    }();
    return path;
}

pipeline::RenderSpec SettingsOf(int code) {
    return {pipeline::FindMethod(code), kLevels, false};
}

void StreamBands(benchmark::State& state, int code) {
    image::CMyDIB picture;
    if (InputFile().empty() || !picture.Load(InputFile())) {
        state.SkipWithError("cannot read the benchmark picture");
        return;
    }
    const std::vector<std::uint8_t> pristine(picture.GetBits(),
                                             picture.GetBits() + picture.GetBlockSize());
    parallel::ThreadPool pool(parallel::MachineThreads());
    const halftone::ThreadPoolScope poolScope(&pool);
    for (auto _ : state) {
        std::memcpy(picture.GetBits(), pristine.data(), pristine.size());
        if (stream::ProcessInBands(picture, SettingsOf(code)) != pipeline::Applied::kRan) {
            state.SkipWithError("the method did not run");
            break;
        }
        benchmark::DoNotOptimize(picture.GetBits());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

void StreamFile(benchmark::State& state, int code) {
    const std::string out = BenchPath("quenby-stream-bench-out.bmp");
    parallel::ThreadPool pool(parallel::MachineThreads());
    const halftone::ThreadPoolScope poolScope(&pool);
    for (auto _ : state) {
        if (InputFile().empty() ||
            stream::RenderFileStream(InputFile(), out, image::OutputFormat::kBmp, SettingsOf(code))
                    .kind != stream::StreamResult::kDone) {
            state.SkipWithError("the streamed render failed");
            break;
        }
    }
    std::remove(out.c_str());
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

void WholeFile(benchmark::State& state, int code) {
    const std::string out = BenchPath("quenby-stream-bench-out.bmp");
    parallel::ThreadPool pool(parallel::MachineThreads());
    const halftone::ThreadPoolScope poolScope(&pool);
    for (auto _ : state) {
        image::CMyDIB picture;
        if (InputFile().empty() || !picture.Load(InputFile()) ||
            pipeline::ProcessPicture(picture, SettingsOf(code)) != pipeline::Applied::kRan ||
            image::WritePicture(picture, out, image::OutputFormat::kBmp, &pool).kind !=
                image::WriteFailure::kNone) {
            state.SkipWithError("the whole-picture render failed");
            break;
        }
    }
    std::remove(out.c_str());
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

// Registered before main runs, beside the method benchmarks.
const bool kRegistered = [] {
    for (const pipeline::MethodInfo& m : pipeline::Methods()) {
        const std::string name(m.function);
        benchmark::RegisterBenchmark(("StreamBands/" + name).c_str(), StreamBands, m.code)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("StreamFile/" + name).c_str(), StreamFile, m.code)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("WholeFile/" + name).c_str(), WholeFile, m.code)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return true;
}();

}  // namespace
