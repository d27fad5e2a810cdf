// The band loop's threads: the rows it stores are the whole picture's, band after band in order,
// whichever of fetching, the method or storing is the slow one and on any number of threads; and
// a fetch or a store that fails stops the loop as the plain loop would stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "halftone/Threads.h"
#include "image/BmpFormat.h"
#include "image/BmpWriter.h"
#include "image/MyDIB.h"
#include "parallel/ThreadCount.h"
#include "parallel/ThreadPool.h"
#include "pipeline/ProcessPicture.h"
#include "pipeline/RenderRows.h"
#include "platform/MemoryFile.h"
#include "stream/BandHeight.h"
#include "stream/BandedRows.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/TestPictures.h"

namespace {

using std::chrono::microseconds;

// Stored rows kept as a file keeps them: fetched into the loop's places, stored from them into
// rows of its own. Fetch and Store may each be slowed down or fail at one band; the bands they
// see are recorded.
class SlowBands final : public stream::StoredBands {
public:
    SlowBands(std::vector<std::uint8_t> rows, std::int32_t height, std::size_t stride,
              std::int32_t band)
        : m_input(std::move(rows)),
          m_output(m_input.size(), 0),
          m_height(height),
          m_stride(stride),
          m_band(band) {}

    microseconds fetchDelay{0}, storeDelay{0};
    std::int32_t failFetchAt = -1, failStoreAt = -1;

    bool InPlace() const override { return false; }

    std::uint8_t* Fetch(std::int32_t top, std::int32_t count, std::uint8_t* place) override {
        std::this_thread::sleep_for(fetchDelay);
        Record(m_fetched, top);
        if (top / m_band == failFetchAt) return nullptr;
        std::memcpy(place, m_input.data() + At(top, count), m_stride * Size(count));
        return place;
    }

    // Slowed down before it copies, so that a place taken for the next band too early shows.
    bool Store(std::int32_t top, std::int32_t count, const std::uint8_t* stored) override {
        std::this_thread::sleep_for(storeDelay);
        Record(m_stored, top);
        if (top / m_band == failStoreAt) return false;
        std::memcpy(m_output.data() + At(top, count), stored, m_stride * Size(count));
        return true;
    }

    const std::vector<std::uint8_t>& Output() const { return m_output; }
    std::vector<std::int32_t> Fetched() const { return m_fetched; }
    std::vector<std::int32_t> Stored() const { return m_stored; }

private:
    static std::size_t Size(std::int32_t n) { return static_cast<std::size_t>(n); }
    std::size_t At(std::int32_t top, std::int32_t count) const {
        return m_stride * Size(m_height - top - count);
    }
    void Record(std::vector<std::int32_t>& bands, std::int32_t top) {
        const std::lock_guard lock(m_mutex);
        bands.push_back(top / m_band);
    }

    std::vector<std::uint8_t> m_input, m_output;
    std::int32_t m_height;
    std::size_t m_stride;
    std::int32_t m_band;
    std::mutex m_mutex;  // Fetch and Store run on threads of their own
    std::vector<std::int32_t> m_fetched, m_stored;
};

struct Shape {
    const char* name;
    int width, height;
    std::int32_t band;
};

// Band counts 1, 2, 3 and many, a short last band, one row, fill bytes and rows wide enough for
// several spans of a wavefront; for the threshold methods bands of 48 rows.
constexpr Shape kShapes[] = {
    {"one row", 7, 1, 4},         {"one band", 13, 4, 4},          {"two bands", 13, 5, 4},
    {"three bands", 7, 12, 4},    {"last band short", 301, 11, 4}, {"many bands", 150, 61, 3},
    {"48: one band", 13, 48, 48}, {"48: two bands", 13, 49, 48},   {"48: three bands", 7, 144, 48},
};

struct Timing {
    const char* name;
    microseconds fetch, store;
};

constexpr Timing kTimings[] = {
    {"no delay", microseconds(0), microseconds(0)},
    {"slow fetches", microseconds(300), microseconds(0)},
    {"slow stores", microseconds(0), microseconds(300)},
};

// The whole picture's stored rows after the method, and the file's rows before.
struct Picture {
    std::vector<std::uint8_t> input, expected;
    std::size_t stride = 0;
};

Picture Make(const Shape& shape, const pipeline::RenderSpec& settings) {
    const std::vector<std::uint8_t> file =
        testing_support::BuildBmp(testing_support::Awkward(shape.width, shape.height, 3));
    image::CMyDIB picture;
    platform::MemoryFile memory(file);
    EXPECT_EQ(picture.Read(memory), 1);
    Picture made;
    made.stride = picture.GetStride();
    made.input.assign(file.begin() + image::kBmpHeadersSize, file.end());
    EXPECT_EQ(pipeline::ProcessPicture(picture, settings), pipeline::Applied::kRan);
    const std::vector<std::uint8_t> whole = image::EncodeBmp24(picture).value();
    made.expected.assign(whole.begin() + image::kBmpHeadersSize, whole.end());
    return made;
}

std::vector<std::int32_t> Upto(std::int32_t count) {
    std::vector<std::int32_t> bands;
    for (std::int32_t k = 0; k < count; ++k) bands.push_back(k);
    return bands;
}

class BandThreadsTest : public testing::Test {
protected:
    void SetUp() override {
        m_pools.push_back(nullptr);
        for (const int threads : {2, parallel::MachineThreads()})
            m_pools.push_back(std::make_unique<parallel::ThreadPool>(threads));
    }

    static stream::BandsOutcome Run(SlowBands& bands, const Shape& shape,
                                    const pipeline::RenderSpec& settings, std::size_t stride) {
        pipeline::RenderRows method(settings, shape.width, shape.height, shape.band);
        return stream::RunBands(bands, method, shape.width, shape.height, stride, shape.band);
    }

    std::vector<std::unique_ptr<parallel::ThreadPool>> m_pools;
};

std::vector<pipeline::RenderSpec> Methods() {
    std::vector<pipeline::RenderSpec> methods;
    for (const int code : {30, 202, 300, 16}) {
        pipeline::RenderSpec settings;
        settings.method = pipeline::FindMethod(code);
        settings.levelCount = 5;
        methods.push_back(settings);
    }
    return methods;
}

TEST_F(BandThreadsTest, StoresTheWholePicturesRowsInOrder) {
    for (const pipeline::RenderSpec& settings : Methods())
        for (const Shape& shape : kShapes) {
            if (!stream::BandRowsSuit(settings.method, shape.band)) continue;
            const Picture picture = Make(shape, settings);
            const std::int32_t bands = (shape.height - 1) / shape.band + 1;
            for (const Timing& timing : kTimings)
                for (const auto& pool : m_pools) {
                    SCOPED_TRACE(std::to_string(settings.method->code) + ", " + shape.name + ", " +
                                 timing.name + ", " + std::to_string(pool ? pool->Threads() : 1) +
                                 " threads");
                    const halftone::ThreadPoolScope poolScope(pool.get());
                    SlowBands rows(picture.input, shape.height, picture.stride, shape.band);
                    rows.fetchDelay = timing.fetch;
                    rows.storeDelay = timing.store;
                    ASSERT_EQ(Run(rows, shape, settings, picture.stride),
                              stream::BandsOutcome::kDone);
                    EXPECT_EQ(rows.Fetched(), Upto(bands));
                    EXPECT_EQ(rows.Stored(), Upto(bands));
                    ASSERT_EQ(rows.Output(), picture.expected);
                }
        }
}

// A failed fetch: the bands above it are still stored, none below. A failed store: nothing more.
TEST_F(BandThreadsTest, AFailedFetchOrStoreStopsWhereThePlainLoopStops) {
    const Shape shape{"ten bands", 40, 30, 3};
    pipeline::RenderSpec settings;
    settings.method = pipeline::FindMethod(30);
    const Picture picture = Make(shape, settings);
    const struct {
        const char* name;
        std::int32_t fetch, store;
        std::vector<std::int32_t> stored;  // the bands Store was asked for
        std::size_t fetchedAtMost;         // fetches stop soon after a failure
    } cases[] = {
        {"fetch of the first band", 0, -1, {}, 1},
        {"fetch of the second band", 1, -1, {0}, 2},
        {"fetch in the middle", 5, -1, Upto(5), 6},
        {"fetch of the last band", 9, -1, Upto(9), 10},
        {"store of the first band", -1, 0, {0}, 4},
        {"store in the middle", -1, 4, Upto(5), 8},
        {"store of the last band", -1, 9, Upto(10), 10},
        {"a store above a failed fetch", 6, 4, Upto(5), 7},
    };
    for (const auto& c : cases)
        for (const Timing& timing : kTimings) {
            SCOPED_TRACE(std::string(c.name) + ", " + timing.name);
            const halftone::ThreadPoolScope poolScope(m_pools.back().get());
            SlowBands rows(picture.input, shape.height, picture.stride, shape.band);
            rows.fetchDelay = timing.fetch;
            rows.storeDelay = timing.store;
            rows.failFetchAt = c.fetch;
            rows.failStoreAt = c.store;
            EXPECT_EQ(Run(rows, shape, settings, picture.stride), stream::BandsOutcome::kFailed);
            EXPECT_EQ(rows.Stored(), c.stored);
            EXPECT_LE(rows.Fetched().size(), c.fetchedAtMost);
            // What was stored is the whole picture's.
            const std::size_t bandBytes = picture.stride * static_cast<std::size_t>(shape.band);
            const std::size_t good = bandBytes * (c.store >= 0 ? c.store : c.fetch);
            EXPECT_TRUE(std::equal(rows.Output().end() - good, rows.Output().end(),
                                   picture.expected.end() - good));
        }
}

// Places that cannot be had, or whose size does not fit in a number: no memory, and nothing
// fetched or stored.
TEST_F(BandThreadsTest, PlacesThatCannotBeHadAreNoMemory) {
    pipeline::RenderSpec settings;
    settings.method = pipeline::FindMethod(16);
    const Shape shapes[] = {
        {"more than the address space", 1 << 30, 1 << 30, 48 << 24},
        // Three places of 2^30 pixels × 954437177 rows, work and stored, come to 2^64 + 2^31
        // bytes: counted modulo 2^64, a mere 2 GiB.
        {"a size beyond any number", 1 << 30, INT32_MAX, 954437177},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const std::size_t stride = image::StrideOf(24, shape.width);
        SlowBands rows({}, shape.height, stride, shape.band);
        EXPECT_EQ(Run(rows, shape, settings, stride), stream::BandsOutcome::kNoMemory);
        EXPECT_TRUE(rows.Fetched().empty());
        EXPECT_TRUE(rows.Stored().empty());
    }
}

}  // namespace
