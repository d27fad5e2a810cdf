// Replacing a file whole: what reaches the disk in which order, and what a failure or a signal
// in the middle leaves behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/File.h"
#include "platform/ReplaceFile.h"
#include "tests/platform/SystemCallSpy.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/TestFolder.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::uint8_t> kOld{1, 2, 3};
const std::vector<std::uint8_t> kNew{4, 5, 6, 7};

// How the file systems make the temporary: unnamed, or named because they refuse unnamed files
// in one of the ways Linux's do.
const struct {
    const char* name;
    int refusal;
} kTemporaryForms[] = {
    {"unnamed", 0},
    {"named, no O_TMPFILE (EOPNOTSUPP)", EOPNOTSUPP},
    {"named, no O_TMPFILE (EISDIR)", EISDIR},
    {"named, no O_TMPFILE (EINVAL)", EINVAL},
};

// Runs the test's body once with each form of temporary.
template <typename Body>
void ForEachTemporaryForm(const Body& body) {
    for (const auto& form : kTemporaryForms) {
        SCOPED_TRACE(form.name);
        spy::RefuseUnnamedFiles(form.refusal);
        body(form.refusal != 0);
        spy::RefuseUnnamedFiles(0);
    }
}

// The calls that gave the file its name, one after the other, from the temporary the first
// of them starts at (in folder) to target; nothing else among them.
void ExpectNamedInTurn(const std::vector<spy::Call>& calls, const std::string& folder,
                       const std::string& target) {
    ASSERT_FALSE(calls.empty());
    std::string at = calls[0].what.substr(0, calls[0].what.find(" -> "));
    EXPECT_EQ(at.rfind(folder + "/", 0), 0u) << at;
    for (const spy::Call& call : calls) {
        EXPECT_TRUE(call.function == "renameat" || call.function == "linkat") << call.function;
        const std::size_t arrow = call.what.find(" -> ");
        ASSERT_NE(arrow, std::string::npos) << call.what;
        EXPECT_EQ(call.what.substr(0, arrow), at);
        at = call.what.substr(arrow + 4);
    }
    EXPECT_EQ(at, target);
}

// The file synced first, then named, then its folder synced.
void ExpectSyncedThenNamed(const std::vector<spy::Call>& calls, const std::string& folder,
                           const std::string& target) {
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().function, "fsync");
    EXPECT_EQ(calls.back().function, "fsync");
    EXPECT_EQ(calls.back().what, folder);
    const std::vector<spy::Call> naming(calls.begin() + 1, calls.end() - 1);
    ExpectNamedInTurn(naming, folder, target);
    if (!naming.empty()) {
        EXPECT_EQ(naming[0].what.rfind(calls.front().what + " -> ", 0), 0u) << naming[0].what;
    }
}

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
    ForEachTemporaryForm([this](bool named) {
        for (const bool fresh : {false, true}) {
            SCOPED_TRACE(fresh ? "a new file" : "a file replaced");
            if (fresh) fs::remove(Out());
            spy::Recording spied;
            ASSERT_EQ(Write(), 0);
            const std::vector<spy::Call> calls = spied.Calls();
            ExpectSyncedThenNamed(calls, m_dir.string(), Out());
            // A named temporary is synced by its name, an unnamed one has none.
            EXPECT_EQ(calls[0].what.find(" (deleted)") == std::string::npos, named)
                << calls[0].what;
            ExpectOnly(kNew);
            testing_support::WriteFile(Out(), kOld);
        }
    });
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
    for (const auto* calls : {&whole, &atOffsets}) ExpectNamedInTurn(*calls, m_dir.string(), Out());
}

// Where the kernel lets only the privileged link a descriptor itself (ENOENT), the unnamed file
// is linked through /proc/self/fd.
TEST_F(ReplaceFileTest, AnUnnamedFileIsNamedWithoutPrivilegeToo) {
    for (const bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "a new file" : "a file replaced");
        if (fresh) fs::remove(Out());
        spy::Recording spied;
        spied.Fail("linkat", 0, ENOENT);
        ASSERT_EQ(Write(), 0);
        ExpectSyncedThenNamed(spied.Calls(), m_dir.string(), Out());
        ExpectOnly(kNew);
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

// Every signal that ends a process by default and is sent in earnest.
constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF};

// In a child about to be ended by a signal: the signals end it by default whatever the test
// runner was started with, and SIGQUIT dumps no core.
void EndByDefault() {
    for (const int s : kEndingSignals) std::signal(s, SIG_DFL);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
}

TEST_F(ReplaceFileTest, ASignalDuringTheWriteRemovesTheTemporaryAndEndsTheProcessByIt) {
    ForEachTemporaryForm([this](bool) {
        for (const int signal : kEndingSignals) {
            SCOPED_TRACE(signal);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                EndByDefault();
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
    });
}

// A temporary that has no name until it is complete: not even a signal that cannot be caught
// leaves it behind, whether the file is written whole or at offsets.
TEST_F(ReplaceFileTest, AKilledWriterLeavesNothingBehind) {
    for (const bool atOffsets : {false, true}) {
        SCOPED_TRACE(atOffsets ? "at offsets" : "whole");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::unique_ptr<platform::ReplacingFile> file;
            if (atOffsets) file = platform::ReplacingFile::Open(Out()).file;
            spy::Recording spied;
            spied.RaiseInFirstWrite(SIGKILL);
            if (file)
                (void)file->WriteAt(0, kNew);
            else
                Write();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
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
    ForEachTemporaryForm([this](bool named) {
        std::unique_ptr<ReplacingFile> file = OpenReplacing(Out());
        ASSERT_TRUE(file);
        ASSERT_EQ(file->WriteAt(2, std::vector<std::uint8_t>{6, 7}), 0);
        ASSERT_EQ(file->WriteAt(0, std::vector<std::uint8_t>{4, 5}), 0);
        EXPECT_EQ(testing_support::ReadFile(Out()), kOld);
        // Until the commit an unnamed temporary is nowhere to be seen.
        EXPECT_EQ(testing_support::FileNames(m_dir).size(), named ? 2u : 1u);
        spy::Recording spied;
        ASSERT_EQ(file->Commit(), 0);
        ExpectSyncedThenNamed(spied.Calls(), m_dir.string(), Out());
        file.reset();
        ExpectOnly(kNew);
        testing_support::WriteFile(Out(), kOld);
    });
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
    ForEachTemporaryForm([this](bool) {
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
    });
}

// More writers than guarded slots: those beyond wait for a slot instead of making a temporary
// that a signal would leave behind.
TEST_F(ReplaceFileTest, ASignalAmongManyWritersLeavesNoTemporary) {
    constexpr int kWriters = platform::kGuardedTemporaries + 4;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        spy::RefuseUnnamedFiles(EOPNOTSUPP);  // the named form, which the slots guard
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

// ---- Within an output folder ----

// What a name in an output folder may be, and what is refused there: nothing in the folder leads
// a write out of it, or into anything but a file of its own.
TEST_F(ReplaceFileTest, InAnOutputFolderOnlyItsOwnFilesAreWritten) {
    const fs::path outside = m_dir / "outside";
    fs::create_directory(outside);
    const fs::path victim = outside / "victim.txt";
    testing_support::WriteFile(victim.string(), kOld);
    const fs::path folderPath = m_dir / "folder";
    fs::create_directory(folderPath);
    fs::create_symlink("../outside/victim.txt", folderPath / "link");
    fs::create_symlink("../outside/none", folderPath / "dangling");
    fs::create_symlink("../outside", folderPath / "folder-link");
    fs::create_directory(folderPath / "sub");
    ASSERT_EQ(mkfifo((folderPath / "fifo").c_str(), 0600), 0);
    testing_support::WriteFile((folderPath / "file").string(), kOld);
    ASSERT_EQ(chmod((folderPath / "file").c_str(), 0604), 0);

    const platform::OutputFolder::Opened opened = platform::OutputFolder::Open(folderPath.string());
    ASSERT_TRUE(opened.folder) << opened.error;
    const struct {
        const char* name;
        int error;
    } cases[] = {
        {"new", 0},
        {"file", 0},
        {"link", platform::kLinkInFolder},
        {"dangling", platform::kLinkInFolder},
        {"folder-link", platform::kLinkInFolder},
        {"sub", EISDIR},
        {"fifo", platform::kNotFileInFolder},  // refused, not opened: no wait for a reader
        {"../outside/victim.txt", EINVAL},
        {"sub/x", EINVAL},
        {"..", EINVAL},
        {"", EINVAL},
    };
    for (const bool atOffsets : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (atOffsets ? ", at offsets" : ", whole"));
            const platform::Destination destination{opened.folder, c.name};
            if (atOffsets) {
                ReplacingFile::Opened file = ReplacingFile::Open(destination);
                EXPECT_EQ(file.error, c.error);
                EXPECT_FALSE(file.direct);
                ASSERT_EQ(file.file != nullptr, c.error == 0);
                if (file.file) {
                    ASSERT_EQ(file.file->WriteAt(0, kNew), 0);
                    ASSERT_EQ(file.file->Commit(), 0);
                }
            } else {
                EXPECT_EQ(platform::WriteFileReplacing(destination, {kNew}), c.error);
            }
            if (c.error == 0) {
                EXPECT_EQ(testing_support::ReadFile((folderPath / c.name).string()), kNew);
            }
            EXPECT_EQ(testing_support::ReadFile(victim.string()), kOld);
            EXPECT_TRUE(fs::is_symlink(folderPath / "link"));
        }
        struct stat st {};
        ASSERT_EQ(stat((folderPath / "file").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0604u);
    }
    EXPECT_EQ(testing_support::FileNames(folderPath),
              (std::vector<std::string>{"dangling", "fifo", "file", "folder-link", "link", "new",
                                        "sub"}));
    EXPECT_EQ(testing_support::FileNames(outside), std::vector<std::string>{"victim.txt"});
}

// The folder opened is the one written, even once its path leads elsewhere.
TEST_F(ReplaceFileTest, AnOutputFolderIsWrittenWhereverItsPathLeadsLater) {
    const fs::path opened = m_dir / "opened", moved = m_dir / "moved", other = m_dir / "other";
    fs::create_directory(opened);
    fs::create_directory(other);
    const platform::OutputFolder::Opened folder = platform::OutputFolder::Open(opened.string());
    ASSERT_TRUE(folder.folder);
    fs::rename(opened, moved);
    fs::create_directory_symlink("other", opened);
    EXPECT_EQ(platform::WriteFileReplacing({folder.folder, "a.png"}, {kNew}), 0);
    EXPECT_EQ(testing_support::ReadFile((moved / "a.png").string()), kNew);
    EXPECT_TRUE(fs::is_empty(other));

    EXPECT_EQ(platform::OutputFolder::Open((m_dir / "none").string()).error, ENOENT);
    EXPECT_EQ(platform::OutputFolder::Open(Out()).error, ENOTDIR);
}

// A new file takes the process's umask, however many are written side by side: nothing may
// read the umask by changing it while another thread creates a file.
TEST_F(ReplaceFileTest, NewFilesTakeTheUmaskWhateverThreadsRunBeside) {
    constexpr int kThreads = 16, kFilesEach = 40;
    ForEachTemporaryForm([this](bool) {
        const fs::path folder = m_dir / "many";
        fs::create_directory(folder);
        const mode_t previous = umask(027);
        platform::SetDurability(platform::Durability::kUnsynced);  // only the creation counts
        {
            std::vector<std::thread> writers;
            for (int t = 0; t < kThreads; ++t)
                writers.emplace_back([&folder, t] {
                    for (int i = 0; i < kFilesEach; ++i) {
                        const std::string name = std::to_string(t) + "-" + std::to_string(i);
                        EXPECT_EQ(platform::WriteFileReplacing((folder / name).string(), {kNew}),
                                  0);
                    }
                });
            for (std::thread& writer : writers) writer.join();
        }
        platform::SetDurability(platform::Durability::kSynced);
        umask(previous);
        int files = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            ++files;
            struct stat st {};
            ASSERT_EQ(stat(entry.path().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0640u) << entry.path();
        }
        EXPECT_EQ(files, kThreads * kFilesEach);
        fs::remove_all(folder);
    });
}

}  // namespace
