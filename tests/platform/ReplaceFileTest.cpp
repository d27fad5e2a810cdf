// Replacing a file whole: what reaches the disk in which order, and what a failure or a signal
// in the middle leaves behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/ReplaceFile.h"
#include "tests/platform/SystemCallSpy.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/TestFolder.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::uint8_t> kOld{1, 2, 3};
const std::vector<std::uint8_t> kNew{4, 5, 6, 7};

class ReplaceFileTest : public testing::Test {
protected:
    void SetUp() override {
        m_dir = testing_support::FreshTestFolder("quenby-replace");
        testing_support::WriteFile(Out(), kOld);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Out() const { return (m_dir / "out.bmp").string(); }

    int Write() const { return platform::WriteFileReplacing(Out(), {kNew}); }

    // The folder holds out.bmp with these bytes, and nothing else.
    void ExpectOnly(const std::vector<std::uint8_t>& bytes) const {
        EXPECT_EQ(testing_support::FileNames(m_dir), std::vector<std::string>{"out.bmp"});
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

// Scratch outputs: the same temporary and rename, so other programs still see the old file or
// the whole new one, but no wait for the disk.
TEST_F(ReplaceFileTest, UnsyncedReplacementsRenameWithoutSyncing) {
    platform::SetDurability(platform::Durability::kUnsynced);
    std::vector<spy::Call> whole, atOffsets;
    {
        spy::Recording spied;
        EXPECT_EQ(Write(), 0);
        whole = spied.Calls();
    }
    ExpectOnly(kNew);
    {
        platform::ReplacingFile::Opened opened = platform::ReplacingFile::Open(Out());
        ASSERT_TRUE(opened.file);
        ASSERT_EQ(opened.file->WriteAt(0, kOld), 0);
        spy::Recording spied;
        EXPECT_EQ(opened.file->Commit(), 0);
        atOffsets = spied.Calls();
    }
    platform::SetDurability(platform::Durability::kSynced);
    ExpectOnly(kOld);
    for (const auto* calls : {&whole, &atOffsets}) {
        ASSERT_EQ(calls->size(), 1u);
        EXPECT_EQ((*calls)[0].function, "rename");
    }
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

// ---- Written at offsets ----

using platform::ReplacingFile;

std::unique_ptr<ReplacingFile> OpenReplacing(const std::string& path) {
    ReplacingFile::Opened opened = ReplacingFile::Open(path);
    EXPECT_EQ(opened.error, 0);
    EXPECT_FALSE(opened.direct);
    return std::move(opened.file);
}

// Pieces in any order; the file appears whole at the commit, synced as a whole write is.
TEST_F(ReplaceFileTest, AFileWrittenAtOffsetsAppearsWholeAtTheCommit) {
    std::unique_ptr<ReplacingFile> file = OpenReplacing(Out());
    ASSERT_TRUE(file);
    ASSERT_EQ(file->WriteAt(2, std::vector<std::uint8_t>{6, 7}), 0);
    ASSERT_EQ(file->WriteAt(0, std::vector<std::uint8_t>{4, 5}), 0);
    EXPECT_EQ(testing_support::ReadFile(Out()), kOld);
    spy::Recording spied;
    ASSERT_EQ(file->Commit(), 0);
    const std::vector<spy::Call> calls = spied.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].function, "fsync");
    EXPECT_EQ(calls[1].what, calls[0].what + " -> " + Out());
    EXPECT_EQ(calls[2].what, m_dir.string());
    file.reset();
    ExpectOnly(kNew);
}

TEST_F(ReplaceFileTest, AFileWrittenAtOffsetsButNotCommittedLeavesTheOldOne) {
    {
        SCOPED_TRACE("dropped");
        std::unique_ptr<ReplacingFile> file = OpenReplacing(Out());
        ASSERT_EQ(file->WriteAt(0, kNew), 0);
    }
    ExpectOnly(kOld);
    {
        SCOPED_TRACE("a failed write");
        std::unique_ptr<ReplacingFile> file = OpenReplacing(Out());
        spy::Recording spied;
        spied.Fail("pwrite", 0, ENOSPC);
        EXPECT_EQ(file->WriteAt(0, kNew), ENOSPC);
    }
    ExpectOnly(kOld);
    {
        SCOPED_TRACE("a failed sync");
        std::unique_ptr<ReplacingFile> file = OpenReplacing(Out());
        ASSERT_EQ(file->WriteAt(0, kNew), 0);
        spy::Recording spied;
        spied.Fail("fsync", 0, EIO);
        EXPECT_EQ(file->Commit(), EIO);
        ExpectOnly(kOld);
    }
    ExpectOnly(kOld);
}

TEST_F(ReplaceFileTest, AFileWrittenAtOffsetsTellsOfTargetsItCannotReplace) {
    const ReplacingFile::Opened device = ReplacingFile::Open("/dev/null");
    EXPECT_TRUE(device.direct);
    EXPECT_FALSE(device.file);
    const ReplacingFile::Opened folder = ReplacingFile::Open(m_dir.string());
    EXPECT_EQ(folder.error, EISDIR);
    EXPECT_FALSE(folder.file);
    ExpectOnly(kOld);
}

TEST_F(ReplaceFileTest, ASignalDuringAWriteAtAnOffsetRemovesTheTemporary) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGTERM, SIG_DFL);
        std::unique_ptr<ReplacingFile> file = OpenReplacing(Out());
        spy::Recording spied;
        spied.RaiseInFirstWrite(SIGTERM);
        (void)file->WriteAt(0, kNew);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    ExpectOnly(kOld);
}

// More writers than guarded slots: those beyond wait for a slot instead of making a temporary
// that a signal would leave behind.
TEST_F(ReplaceFileTest, ASignalAmongManyWritersLeavesNoTemporary) {
    constexpr int kWriters = platform::kGuardedTemporaries + 4;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGTERM, SIG_DFL);
        spy::RaiseWhenWritersMeet(kWriters, SIGTERM);
        std::vector<std::thread> writers;
        for (int i = 0; i < kWriters; ++i)
            writers.emplace_back([this, i] {
                platform::WriteFileReplacing(
                    (m_dir / ("out" + std::to_string(i) + ".bmp")).string(), {kNew});
            });
        for (std::thread& writer : writers) writer.join();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    for (const auto& entry : fs::directory_iterator(m_dir))
        EXPECT_EQ(entry.path().filename().string().rfind(".quenby-", 0), std::string::npos)
            << entry.path();
}

}  // namespace
