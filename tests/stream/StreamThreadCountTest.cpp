// The band paths on pools of several sizes: a band's diffusion rows run as a wavefront over the
// ring of rows, and the threshold methods share a band's rows out, so the bytes must be those of
// the whole picture on the calling thread alone, for any band height and thread count.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "halftone/Threads.h"
#include "image/BmpWriter.h"
#include "image/MyDIB.h"
#include "image/OutputFormat.h"
#include "parallel/ThreadCount.h"
#include "parallel/ThreadPool.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/ProcessPicture.h"
#include "pipeline/RenderRows.h"
#include "platform/MemoryFile.h"
#include "stream/BandHeight.h"
#include "stream/BandedRows.h"
#include "stream/FileStream.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/TestPalette.h"
#include "tests/support/TestPictures.h"

namespace {

std::vector<std::uint8_t> Rendered(const std::vector<std::uint8_t>& file,
                                   const pipeline::RenderSpec& settings, std::int32_t band,
                                   parallel::ThreadPool* pool) {
    image::CMyDIB picture;
    platform::MemoryFile memory(file);
    EXPECT_EQ(picture.Read(memory), 1);
    const pipeline::Applied applied = [&] {
        const halftone::ThreadPoolScope poolScope(pool);
        return band == 0 ? pipeline::ProcessPicture(picture, settings)
                         : stream::ProcessInBands(picture, settings, band);
    }();
    EXPECT_EQ(applied, pipeline::Applied::kRan);
    return image::EncodeBmp24(picture).value();
}

TEST(StreamThreadCountTest, BandsGiveTheSameBytesOnAnyNumberOfThreads) {
    std::vector<std::unique_ptr<parallel::ThreadPool>> pools;
    for (const int threads : {2, 3, 7, parallel::MachineThreads()})
        pools.push_back(std::make_unique<parallel::ThreadPool>(threads));
    // Rows wide enough for several spans of a wavefront, few rows, and a height no band divides.
    const testing_support::WorkImage pictures[] = {testing_support::Awkward(1500, 23, 5),
                                                   testing_support::Awkward(37, 101, 6),
                                                   testing_support::Awkward(3, 50, 7)};
    for (const testing_support::WorkImage& picture : pictures) {
        const std::vector<std::uint8_t> file = testing_support::BuildBmp(picture);
        for (const pipeline::MethodInfo& m : pipeline::Methods()) {
            pipeline::RenderSpec settings;
            settings.method = &m;
            settings.levelCount = 6;
            settings.palette = testing_support::PaletteFor(m);
            const std::vector<std::uint8_t> alone = Rendered(file, settings, 0, nullptr);
            for (const std::int32_t band : {1, 2, 5, m.tileRows})
                for (const auto& pool : pools) {
                    if (!stream::BandRowsSuit(&m, band)) continue;
                    SCOPED_TRACE(std::string(m.function) + ", " + std::to_string(picture.width) +
                                 " x " + std::to_string(picture.height) + ", bands of " +
                                 std::to_string(band) + " on " + std::to_string(pool->Threads()) +
                                 " threads");
                    ASSERT_EQ(Rendered(file, settings, band, pool.get()), alone);
                }
        }
    }
}

// A PNG streamed compresses its strips on the render's pool from the thread that stores the
// bands, beside the method's own work on that pool.
TEST(StreamThreadCountTest, APngStreamedIsTheSameOnAnyNumberOfThreads) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("quenby-pngthreads-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string in = (dir / "in.bmp").string(), out = (dir / "out.png").string();
    testing_support::WriteFile(in,
                               testing_support::BuildBmp(testing_support::Awkward(1500, 190, 8)));
    const auto streamed = [&](const pipeline::RenderSpec& settings, std::int32_t band,
                              parallel::ThreadPool* pool) {
        const halftone::ThreadPoolScope poolScope(pool);
        const stream::StreamResult result =
            stream::RenderFileStream(in, out, image::OutputFormat::kPng, settings, band);
        EXPECT_EQ(result.kind, stream::StreamResult::kDone) << result.message;
        return testing_support::ReadFile(out);
    };
    std::vector<std::unique_ptr<parallel::ThreadPool>> pools;
    for (const int threads : {2, 7, parallel::MachineThreads()})
        pools.push_back(std::make_unique<parallel::ThreadPool>(threads));
    for (const pipeline::MethodInfo& m : pipeline::Methods()) {
        const pipeline::RenderSpec settings = testing_support::WithPalette({&m, 6, false});
        for (const std::int32_t band : {m.tileRows, 0}) {
            const std::vector<std::uint8_t> alone = streamed(settings, band, nullptr);
            for (const auto& pool : pools) {
                SCOPED_TRACE(std::string(m.function) + ", bands of " + std::to_string(band) +
                             " on " + std::to_string(pool->Threads()) + " threads");
                ASSERT_EQ(streamed(settings, band, pool.get()), alone);
            }
        }
    }
    fs::remove_all(dir);
}

}  // namespace
