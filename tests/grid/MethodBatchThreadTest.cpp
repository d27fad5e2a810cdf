// The batch of every method: each result is what one display's processing gives, byte for byte,
// on any number of workers, also while they and a display share the program's pool; a cancel
// stops it early and no worker outlives the batch.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "grid/MethodBatch.h"
#include "halftone/Threads.h"
#include "image/MyDIB.h"
#include "image/PackPicture.h"
#include "parallel/ThreadPool.h"
#include "pipeline/ProcessPicture.h"
#include "pipeline/ToGray.h"
#include "quality/Reference.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/TestPalette.h"
#include "tests/support/TestPictures.h"

namespace {

// The threads of this process.
std::size_t ThreadsNow() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return std::size_t(std::distance(begin(tasks), end(tasks)));
}

// A render of every method; the level counts differ, so a count given to the wrong method shows.
std::vector<pipeline::RenderSpec> EveryMethod(bool gray) {
    std::vector<pipeline::RenderSpec> renders;
    std::int32_t count = 2;
    for (const pipeline::MethodInfo& method : pipeline::Methods())
        renders.push_back(
            testing_support::WithPalette({&method, method.TakesLevelCount() ? ++count : 0, gray}));
    return renders;
}

// A result as a work image again, and whether its form is the smallest its colours allow.
std::vector<std::uint8_t> Unpacked(const surface::PackedPicture& picture) {
    const std::size_t lineBytes = 3 * std::size_t(picture.width);
    std::vector<std::uint8_t> work(lineBytes * std::size_t(picture.height));
    for (std::int32_t y = 0; y < picture.height; ++y) {
        std::uint8_t* line = work.data() + std::size_t(y) * lineBytes;
        const std::uint8_t* from = picture.Line(y, 0, picture.width, line);
        if (from != line) std::copy_n(from, lineBytes, line);
    }
    return work;
}

// The fewest bits that tell count things apart, at least one.
int BitsFor(std::size_t count) {
    int bits = 1;
    while ((std::size_t{1} << bits) < count) ++bits;
    return bits;
}

bool Smallest(const surface::PackedPicture& picture, const std::vector<std::uint8_t>& work) {
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < work.size(); i += 3)
        colours.insert(std::uint32_t(work[i]) | std::uint32_t(work[i + 1]) << 8 |
                       std::uint32_t(work[i + 2]) << 16);
    const bool blackAndWhite = std::all_of(colours.begin(), colours.end(),
                                           [](std::uint32_t c) { return c == 0 || c == 0xFFFFFF; });
    if (blackAndWhite) return picture.depth == 1;
    if (colours.size() <= 256) return picture.depth == BitsFor(colours.size());
    // Past 256 colours, the combinations of the channels' values.
    std::array<std::set<std::uint8_t>, 3> values;
    for (std::size_t i = 0; i < work.size(); ++i) values[i % 3].insert(work[i]);
    return picture.depth ==
           std::min(24, BitsFor(values[0].size() * values[1].size() * values[2].size()));
}

struct Fixture {
    Fixture(int width, int height) {
        path = (std::filesystem::temp_directory_path() /
                ("quenby-batch-" + std::to_string(::getpid()) + ".bmp"))
                   .string();
        testing_support::WriteFile(
            path, testing_support::BuildBmp(testing_support::Awkward(width, height, 3)));
    }
    ~Fixture() { std::filesystem::remove(path); }

    // The input of a batch as the grid makes it: the loaded picture's work image.
    std::shared_ptr<grid::BatchInput> Input(bool gray) const {
        image::CMyDIB picture;
        EXPECT_TRUE(picture.Load(path));
        picture.BitsToWork();
        auto input = std::make_shared<grid::BatchInput>();
        input->width = picture.GetWidth();
        input->height = picture.GetHeight();
        input->picture = std::make_shared<const surface::PackedPicture>(
            image::PackPicture(picture.GetWork(), input->width, input->height, nullptr));
        input->renders = EveryMethod(gray);
        return input;
    }

    // The picture the methods are given: the loaded one, after the gray pass when asked.
    std::vector<std::uint8_t> Given(bool gray) const {
        const std::shared_ptr<grid::BatchInput> input = Input(false);
        std::vector<std::uint8_t> given(std::size_t(input->width) * input->height * 3);
        for (std::int32_t y = 0; y < input->height; ++y) {
            std::uint8_t* line = given.data() + std::size_t(y) * input->width * 3;
            const std::uint8_t* from = input->picture->Line(y, 0, input->width, line);
            std::copy_n(from, std::size_t(input->width) * 3, line);
        }
        if (gray) pipeline::ToGray(given.data(), input->width, input->height);
        return given;
    }

    // What a display's processing leaves in the work image.
    std::vector<std::uint8_t> Processed(const pipeline::RenderSpec& render) const {
        image::CMyDIB picture;
        EXPECT_TRUE(picture.Load(path));
        EXPECT_EQ(pipeline::ProcessPicture(picture, render), pipeline::Applied::kRan);
        const std::uint8_t* work = picture.GetWork();
        return {work, work + std::size_t(picture.GetWidth()) * picture.GetHeight() * 3};
    }

    std::string path;
};

TEST(MethodBatchThreadTest, EveryResultIsTheDisplaysOutput) {
    // The smallest bands: a row for the diffusion methods, two tiles or three for the others.
    const Fixture fixture(61, 101);
    for (const int threads : {1, 4, 23}) {
        for (const bool gray : {false, true}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, gray " << gray);
            std::mutex mutex;
            std::map<int, grid::BatchResult> results;
            {
                const std::shared_ptr<grid::BatchInput> input = fixture.Input(gray);
                input->bandBytes = 1;
                grid::MethodBatch batch(input, threads, [&](grid::BatchResult&& result) {
                    const std::lock_guard lock(mutex);
                    results[result.code] = std::move(result);
                });
                batch.Wait();
            }
            ASSERT_EQ(results.size(), pipeline::Methods().size());
            const std::vector<std::uint8_t> given = fixture.Given(gray);
            for (const pipeline::RenderSpec& render : EveryMethod(gray)) {
                SCOPED_TRACE(render.method->code);
                const grid::BatchResult& result = results.at(render.method->code);
                const std::vector<std::uint8_t> expected = fixture.Processed(render);
                EXPECT_TRUE(Unpacked(result.picture) == expected);
                EXPECT_TRUE(Smallest(result.picture, expected)) << result.picture.depth << " bits";
                // The figures of the whole picture, measured band by band.
                const quality::Figures figures = quality::MeasureAgainstReference(
                    given.data(), expected.data(), result.picture.width, result.picture.height,
                    nullptr);
                EXPECT_EQ(result.figures.psnr, figures.psnr);
                EXPECT_EQ(result.figures.eyePsnr, figures.eyePsnr);
                EXPECT_EQ(result.figures.ssim, figures.ssim);
                EXPECT_EQ(result.figures.tone, figures.tone);
                EXPECT_EQ(result.figures.colours, figures.colours);
                EXPECT_EQ(result.figures.reference, figures.reference);
            }
        }
    }
}

// As in the program: the methods of the batch's workers share the pool installed for every method,
// the dialog's own display beside them.
TEST(MethodBatchThreadTest, WorkersShareTheProgramsPool) {
    const Fixture fixture(203, 71);
    std::map<int, std::vector<std::uint8_t>> expected;
    for (const pipeline::RenderSpec& render : EveryMethod(false))
        expected[render.method->code] = fixture.Processed(render);
    parallel::ThreadPool pool(4);
    const halftone::ThreadPoolScope poolScope(&pool);
    std::mutex mutex;
    std::map<int, grid::BatchResult> results;
    {
        grid::MethodBatch batch(fixture.Input(false), 4, [&](grid::BatchResult&& result) {
            const std::lock_guard lock(mutex);
            results[result.code] = std::move(result);
        });
        for (const pipeline::RenderSpec& render : EveryMethod(false))
            EXPECT_TRUE(fixture.Processed(render) == expected[render.method->code]);
        batch.Wait();
    }
    ASSERT_EQ(results.size(), pipeline::Methods().size());
    for (const pipeline::MethodInfo& method : pipeline::Methods()) {
        SCOPED_TRACE(method.code);
        EXPECT_TRUE(Unpacked(results.at(method.code).picture) == expected[method.code]);
    }
}

// A count the user gave the pool holds for the batch: one method per pool thread but the user's.
TEST(MethodBatchThreadTest, RunsAsManyMethodsAsThePoolLeaves) {
    EXPECT_EQ(grid::BatchThreads(nullptr), 1);
    for (const auto& [threads, methods] : {std::pair{1, 1}, {2, 1}, {5, 4}}) {
        SCOPED_TRACE(threads);
        const parallel::ThreadPool pool(threads);
        EXPECT_EQ(grid::BatchThreads(&pool), methods);
    }
}

TEST(MethodBatchThreadTest, CancelStopsEarlyAndLeavesNoThread) {
    const Fixture fixture(900, 700);
    // A first thread, so that runtimes that start a helper thread with it (ThreadSanitizer's)
    // have done so before the count.
    std::thread([] {}).join();
    const std::size_t before = ThreadsNow();
    std::atomic<int> delivered{0}, finished{0};
    {
        grid::MethodBatch batch(
            fixture.Input(false), 2, [&](grid::BatchResult&&) { ++delivered; },
            [&] { ++finished; });
        batch.Cancel();
    }
    EXPECT_EQ(ThreadsNow(), before);
    EXPECT_EQ(finished.load(), 1);
    // At most the two methods that had started.
    EXPECT_LT(delivered.load(), int(pipeline::Methods().size()));
}

}  // namespace
