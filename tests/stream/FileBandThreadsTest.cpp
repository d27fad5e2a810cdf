// A file stream whose read or write fails part of the way, while the bands around it are being
// read, processed and written on the loop's threads: the reason of the first failure in the
// bands' order, the old output left as it was, and no temporary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "halftone/Threads.h"
#include "image/BmpFormat.h"
#include "image/OutputFormat.h"
#include "parallel/ThreadPool.h"
#include "pipeline/ProcessPicture.h"
#include "stream/FileStream.h"
#include "tests/platform/SystemCallSpy.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestPictures.h"

namespace {

namespace fs = std::filesystem;
using stream::StreamResult;

constexpr int kWidth = 300, kHeight = 480;
constexpr std::int32_t kBand = 48;  // 10 bands, which suit every method
constexpr std::uint64_t kStride = 3 * kWidth;

// An offset inside band k's rows, in the input and in the output alike (bottom line first).
std::uint64_t InBand(int k) {
    return image::kBmpHeadersSize +
           kStride * static_cast<std::uint64_t>(kHeight - kBand * k - kBand / 2);
}

class FileBandThreadsTest : public testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("quenby-filebands-" +
                 std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                 std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        testing_support::WriteFile(
            Path("in.bmp"), testing_support::BuildBmp(testing_support::Awkward(kWidth, kHeight)));
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    std::vector<std::string> Files() const { return testing_support::FileNames(m_dir); }

    fs::path m_dir;
};

TEST_F(FileBandThreadsTest, AReadOrWriteThatFailsPartWayLeavesTheOldOutput) {
    const std::string readError = "read error: Input/output error";
    const std::string writeError = "No space left on device";
    const struct {
        const char* name;
        int readBand, writeBand;  // the band whose read or write fails; −1: none
        StreamResult::Kind kind;
        std::string message;
    } cases[] = {
        {"read of the first band", 0, -1, StreamResult::kCannotRead, readError},
        {"read in the middle", 5, -1, StreamResult::kCannotRead, readError},
        {"read of the last band", 9, -1, StreamResult::kCannotRead, readError},
        {"write of the first band", -1, 0, StreamResult::kCannotWrite, writeError},
        {"write in the middle", -1, 5, StreamResult::kCannotWrite, writeError},
        {"write of the last band", -1, 9, StreamResult::kCannotWrite, writeError},
        // Both fail: the one that comes first in the bands' order tells.
        {"a write above a failed read", 5, 4, StreamResult::kCannotWrite, writeError},
        {"a read above a failed write", 4, 5, StreamResult::kCannotRead, readError},
    };
    parallel::ThreadPool pool(3);
    const halftone::ThreadPoolScope poolScope(&pool);
    pipeline::RenderSpec settings;
    for (const int code : {30, 16})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", method " + std::to_string(code));
            settings.method = pipeline::FindMethod(code);
            testing_support::WriteFile(Path("out.bmp"), {1, 2, 3});
            spy::Recording spied;
            if (c.readBand >= 0) spied.FailAtOffset("pread", InBand(c.readBand), EIO);
            if (c.writeBand >= 0) spied.FailAtOffset("pwrite", InBand(c.writeBand), ENOSPC);
            const StreamResult result = stream::RenderFileStream(
                Path("in.bmp"), Path("out.bmp"), image::OutputFormat::kBmp, settings, kBand);
            EXPECT_EQ(result.kind, c.kind);
            EXPECT_EQ(result.message, c.message);
            EXPECT_EQ(testing_support::ReadFile(Path("out.bmp")),
                      (std::vector<std::uint8_t>{1, 2, 3}));
            EXPECT_EQ(Files(), (std::vector<std::string>{"in.bmp", "out.bmp"}));
        }
}

}  // namespace
