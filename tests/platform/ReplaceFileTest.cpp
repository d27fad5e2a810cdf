// Replacing a file whole: what reaches the disk in which order, and what a failure or a signal
// in the middle leaves behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>

#include "platform/ReplaceFile.h"
#include "tests/platform/SystemCallSpy.h"
#include "tests/support/BmpBuilder.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::uint8_t> kOld{1, 2, 3};
const std::vector<std::uint8_t> kNew{4, 5, 6, 7};

class ReplaceFileTest : public testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("quenby-replace-" +
                 std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                 std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        testing_support::WriteFile(Out(), kOld);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Out() const { return (m_dir / "out.bmp").string(); }

    int Write() const { return platform::WriteFileReplacing(Out(), {kNew}); }

    // The folder holds out.bmp with these bytes, and nothing else.
    void ExpectOnly(const std::vector<std::uint8_t>& bytes) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, std::vector<std::string>{"out.bmp"});
        EXPECT_EQ(testing_support::ReadFile(Out()), bytes);
    }

    fs::path m_dir;
};

// The new bytes are on the disk before the name points at them, and the name is on the disk after.
TEST_F(ReplaceFileTest, SyncsTheFileBeforeTheRenameAndTheFolderAfterIt) {
    spy::Recording spied;
    ASSERT_EQ(Write(), 0);
    const std::vector<spy::Call> calls = spied.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].function, "fsync");
    EXPECT_EQ(calls[1].function, "rename");
    EXPECT_EQ(calls[1].what, calls[0].what + " -> " + Out());
    EXPECT_EQ(calls[0].what.rfind(m_dir.string() + "/", 0), 0u) << calls[0].what;
    EXPECT_EQ(calls[2].function, "fsync");
    EXPECT_EQ(calls[2].what, m_dir.string());
    ExpectOnly(kNew);
}

TEST_F(ReplaceFileTest, AFailedSyncIsAFailedWrite) {
    {
        SCOPED_TRACE("the file's");
        spy::Recording spied;
        spied.Fail("fsync", 0, EIO);
        EXPECT_EQ(Write(), EIO);
        ExpectOnly(kOld);
    }
    {
        // The new file is in place, but whether it survives a crash is unknown: say so.
        SCOPED_TRACE("the folder's");
        spy::Recording spied;
        spied.Fail("fsync", 1, EIO);
        EXPECT_EQ(Write(), EIO);
        ExpectOnly(kNew);
    }
}

TEST_F(ReplaceFileTest, ASignalDuringTheWriteRemovesTheTemporaryAndEndsTheProcessByIt) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Whatever the test runner was started with, these signals end a process by default.
            for (const int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, SIG_DFL);
            spy::Recording spied;
            spied.RaiseInFirstWrite(signal);
            Write();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        ExpectOnly(kOld);
    }
}

}  // namespace
