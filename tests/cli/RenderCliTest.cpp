// quenby-render as a script sees it: exit codes, messages, output bytes, no partial files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "image/BmpWriter.h"
#include "pipeline/ProcessPicture.h"
#include "platform/MemoryFile.h"
#include "tests/support/BmpBuilder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

std::string Slurp(const fs::path& path) {
    const auto bytes = testing_support::ReadFile(path.string());
    return {bytes.begin(), bytes.end()};
}

class RenderCliTest : public testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("quenby-cli-" +
                 std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_input = testing_support::BuildBmp(testing_support::Awkward(37, 23));
        testing_support::WriteFile(Path("in.bmp"), m_input);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    Outcome Render(std::vector<std::string> args) const {
        args.insert(args.begin(), QUENBY_RENDER);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string outPath = Path("stdout.txt"), errPath = Path("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = 0;
        Outcome run;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        run.out = Slurp(outPath);
        run.err = Slurp(errPath);
        fs::remove(outPath);
        fs::remove(errPath);
        return run;
    }

    // What the same settings give in-process.
    std::vector<std::uint8_t> Expected(int code, bool gray, std::int32_t levels = 1) const {
        platform::MemoryFile file(m_input);
        image::CMyDIB picture;
        EXPECT_EQ(picture.Read(file), 1);
        pipeline::ProcessSettings settings;
        settings.code = code;
        settings.gray = gray;
        settings.levels = {levels, levels, levels};
        pipeline::ProcessPicture(picture, settings);
        return *image::EncodeBmp24(picture);
    }

    // Only the files a test made itself: no temporary or partial output is left behind.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_dir;
    std::vector<std::uint8_t> m_input;
};

TEST_F(RenderCliTest, RendersWhatOneDisplayWouldShow) {
    const struct {
        std::vector<std::string> args;
        int code;
        bool gray;
        std::int32_t levels;
    } cases[] = {
        {{"--method", "16"}, 16, false, 1},
        {{"--method=OrderedMono16x16"}, 16, false, 1},
        {{"--gray", "--method", "3"}, 3, true, 1},
        {{"--method", "2", "--gray"}, 2, true, 1},
        {{"--method", "100", "--levels", "6"}, 100, false, 6},
        {{"--levels=256", "--method", "FloydSteinbergRgbN"}, 200, false, 256},
        {{"--method", "300", "--levels", "1", "--gray"}, 300, true, 1},
        {{"--method", "206"}, 206, false, 1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(Path("in.bmp"));
        args.push_back(Path("out.bmp"));
        const Outcome run = Render(args);
        SCOPED_TRACE(args[0] + " " + std::to_string(c.code));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(testing_support::ReadFile(Path("out.bmp")), Expected(c.code, c.gray, c.levels));
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"in.bmp", "out.bmp"}));
}

TEST_F(RenderCliTest, UsageErrorsExitTwoWithAReasonAndTheUsage) {
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{}, "missing --method"},
        {{"--method", "99", "a.bmp", "b.bmp"}, "unknown method: 99"},
        {{"--method", "NoSuchMethod", "a.bmp", "b.bmp"}, "unknown method: NoSuchMethod"},
        {{"--method"}, "option --method needs a value"},
        {{"--method", "16", "a.bmp"}, "missing OUTPUT.bmp"},
        {{"--method", "16"}, "missing INPUT.bmp and OUTPUT.bmp"},
        {{"--method", "16", "a", "b", "c"}, "unexpected argument: c"},
        {{"--frobnicate"}, "unknown option: --frobnicate"},
        {{"--levels", "4", "--method", "16", "a", "b"}, "method 16 takes no --levels"},
        {{"--list-methods", "extra"}, "--list-methods takes no other arguments"},
        {{"--method", "100", "a", "b"}, "method 100 needs --levels N (1 to 256)"},
        {{"--method", "300", "--levels", "0", "a", "b"},
         "--levels must be a whole number from 1 to 256, not '0'"},
        {{"--method", "200", "--levels", "257", "a", "b"},
         "--levels must be a whole number from 1 to 256, not '257'"},
        {{"--method", "200", "--levels", "6x", "a", "b"},
         "--levels must be a whole number from 1 to 256, not '6x'"},
    };
    for (const auto& c : cases) {
        const Outcome run = Render(c.args);
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), std::string("quenby-render: ") + c.reason);
        EXPECT_NE(run.err.find("Usage: quenby-render"), std::string::npos);
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(RenderCliTest, UnreadableInputExitsOneNamingTheFileAndLeavesNoOutput) {
    testing_support::BmpLayout eightBit;
    eightBit.width = eightBit.height = 2;
    eightBit.bitCount = 8;
    eightBit.colourEntries = 256;
    testing_support::WriteFile(Path("eight.bmp"), testing_support::BuildBmp(eightBit));
    const struct {
        std::string input;
        std::string message;
    } cases[] = {
        {Path("missing.bmp"), "quenby-render: Unable to open file: " + Path("missing.bmp") + "\n"},
        {Path("eight.bmp"),
         "quenby-render: " + Path("eight.bmp") + ": not a 24-bit BMP (8 bits per pixel)\n"},
        {m_dir.string(), "quenby-render: " + m_dir.string() + ": read error: Is a directory\n"},
    };
    for (const auto& c : cases) {
        const Outcome run = Render({"--method", "16", c.input, Path("out.bmp")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.message);
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"eight.bmp", "in.bmp"}));
}

TEST_F(RenderCliTest, UnwritableOutputExitsOneAndKeepsTheOldFile) {
    Outcome run = Render({"--method", "16", Path("in.bmp"), Path("no/such/dir/out.bmp")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("quenby-render: cannot write " + Path("no/such/dir/out.bmp") + ": ", 0),
              0u)
        << run.err;

    // A failed render over an existing output leaves that file as it was.
    testing_support::WriteFile(Path("out.bmp"), {1, 2, 3});
    testing_support::WriteFile(Path("bad.bmp"), {'B', 'M'});
    run = Render({"--method", "16", Path("bad.bmp"), Path("out.bmp")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(testing_support::ReadFile(Path("out.bmp")), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(Files(), (std::vector<std::string>{"bad.bmp", "in.bmp", "out.bmp"}));
}

TEST_F(RenderCliTest, InformationalOptions) {
    Outcome run = Render({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("Usage: quenby-render", 0), 0u);
    run = Render({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("quenby-render ", 0), 0u);
    run = Render({"--list-methods"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("16\tOrderedMono16x16\tQuenby 16x16\n"), std::string::npos);
    EXPECT_EQ(static_cast<std::size_t>(std::count(run.out.begin(), run.out.end(), '\n')),
              pipeline::Methods().size());
}

}  // namespace
