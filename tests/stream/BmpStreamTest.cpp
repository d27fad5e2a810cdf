// What the file stream takes, what it leaves to the whole-picture path, and that a failed or
// declined render leaves the output as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "stream/BmpStream.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/TestPictures.h"

namespace {

namespace fs = std::filesystem;
using stream::BmpStreamResult;
using testing_support::BmpLayout;

class BmpStreamTest : public testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("quenby-bmpstream-" +
                 std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                 std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_settings.code = 30;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // Only the files a test made itself: no temporary is left behind.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_dir;
    pipeline::ProcessSettings m_settings;
};

// Everything but a plain bottom-up 24-bit file with all its rows goes to the whole-picture path,
// which reads or refuses it as it always has; nothing is written meanwhile.
TEST_F(BmpStreamTest, LeavesOtherInputsToTheWholePicturePath) {
    const testing_support::WorkImage picture = testing_support::Awkward(9, 5);
    const std::vector<std::uint8_t> plain = testing_support::BuildBmp(picture);
    struct Input {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> truncated = plain;
    truncated.pop_back();
    BmpLayout topDown{9, -5};
    BmpLayout paletted{9, 5, 8};
    paletted.colourEntries = 256;
    BmpLayout os2{9, 5};
    os2.infoSize = 12;
    BmpLayout compressed{9, 5};
    compressed.compression = 1;
    BmpLayout empty{0, 5};
    const Input inputs[] = {
        {"rows one byte short", truncated},
        {"top-down rows", testing_support::BuildBmp(topDown)},
        {"8 bits per pixel", testing_support::BuildBmp(paletted)},
        {"OS/2 header", testing_support::BuildBmp(os2)},
        {"compressed", testing_support::BuildBmp(compressed)},
        {"no columns", testing_support::BuildBmp(empty)},
        {"a PNG signature", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
    };
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        testing_support::WriteFile(Path("in.bmp"), input.bytes);
        EXPECT_EQ(stream::RenderBmpStream(Path("in.bmp"), Path("out.bmp"), m_settings).kind,
                  BmpStreamResult::kNotStreamed);
        EXPECT_EQ(Files(), std::vector<std::string>{"in.bmp"});
    }
    EXPECT_EQ(stream::RenderBmpStream(Path("missing.bmp"), Path("out.bmp"), m_settings).kind,
              BmpStreamResult::kNotStreamed);
}

// A device takes no writes at offsets: the whole-picture path writes it directly.
TEST_F(BmpStreamTest, LeavesDevicesToTheWholePicturePath) {
    testing_support::WriteFile(Path("in.bmp"),
                               testing_support::BuildBmp(testing_support::Awkward(9, 5)));
    EXPECT_EQ(stream::RenderBmpStream(Path("in.bmp"), "/dev/null", m_settings).kind,
              BmpStreamResult::kNotStreamed);
}

TEST_F(BmpStreamTest, ReplacesTheOutputKeepingItsPermissionsAndMayReadItsOwnOutput) {
    const std::vector<std::uint8_t> input =
        testing_support::BuildBmp(testing_support::Awkward(50, 100));
    testing_support::WriteFile(Path("in.bmp"), input);
    testing_support::WriteFile(Path("out.bmp"), {1, 2, 3});
    ASSERT_EQ(::chmod(Path("out.bmp").c_str(), 0640), 0);
    ASSERT_EQ(stream::RenderBmpStream(Path("in.bmp"), Path("out.bmp"), m_settings, 7).kind,
              BmpStreamResult::kDone);
    const std::vector<std::uint8_t> once = testing_support::ReadFile(Path("out.bmp"));
    EXPECT_EQ(once.size(), input.size());
    EXPECT_EQ(fs::status(Path("out.bmp")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // Rendered onto itself: every band is read before the result replaces the file.
    ASSERT_EQ(stream::RenderBmpStream(Path("out.bmp"), Path("out.bmp"), m_settings, 7).kind,
              BmpStreamResult::kDone);
    testing_support::WriteFile(Path("copy.bmp"), once);
    ASSERT_EQ(stream::RenderBmpStream(Path("copy.bmp"), Path("twice.bmp"), m_settings, 7).kind,
              BmpStreamResult::kDone);
    EXPECT_EQ(testing_support::ReadFile(Path("out.bmp")),
              testing_support::ReadFile(Path("twice.bmp")));
    EXPECT_EQ(Files(), (std::vector<std::string>{"copy.bmp", "in.bmp", "out.bmp", "twice.bmp"}));
}

TEST_F(BmpStreamTest, AnOutputThatCannotBeWrittenLeavesNothing) {
    testing_support::WriteFile(Path("in.bmp"),
                               testing_support::BuildBmp(testing_support::Awkward(9, 5)));
    const BmpStreamResult missingFolder =
        stream::RenderBmpStream(Path("in.bmp"), Path("none/out.bmp"), m_settings);
    EXPECT_EQ(missingFolder.kind, BmpStreamResult::kCannotWrite);
    EXPECT_EQ(missingFolder.message, "No such file or directory");
    fs::create_directory(m_dir / "folder");
    EXPECT_EQ(stream::RenderBmpStream(Path("in.bmp"), Path("folder"), m_settings).kind,
              BmpStreamResult::kCannotWrite);
    EXPECT_EQ(Files(), (std::vector<std::string>{"folder", "in.bmp"}));
    EXPECT_TRUE(fs::is_empty(m_dir / "folder"));
}

// A write that fails part of the way (the file-size limit stands in for a full disk) removes the
// temporary and leaves the old output.
TEST_F(BmpStreamTest, AWriteThatFailsPartWayLeavesTheOldOutput) {
    testing_support::WriteFile(Path("in.bmp"),
                               testing_support::BuildBmp(testing_support::Awkward(300, 200)));
    testing_support::WriteFile(Path("out.bmp"), {1, 2, 3});
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit limit {
            100000, 100000
        };
        ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const BmpStreamResult result =
            stream::RenderBmpStream(Path("in.bmp"), Path("out.bmp"), m_settings, 10);
        ::_exit(result.kind == BmpStreamResult::kCannotWrite && result.message == "File too large"
                    ? 0
                    : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(testing_support::ReadFile(Path("out.bmp")), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(Files(), (std::vector<std::string>{"in.bmp", "out.bmp"}));
}

}  // namespace
