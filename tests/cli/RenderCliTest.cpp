// quenby-render as a script sees it: exit codes, messages, output bytes, no partial files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "image/BmpWriter.h"
#include "image/PictureWriter.h"
#include "pipeline/ProcessPicture.h"
#include "pipeline/ToGray.h"
#include "platform/MemoryFile.h"
#include "report/MetricsTable.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/IndependentDecoders.h"
#include "tests/support/JpegBuilder.h"
#include "tests/support/ReadBack.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestPalette.h"

// POSIX leaves this declaration to the program. Run hands it to posix_spawn so that the child gets
// the test's own environment.
extern char** environ;

namespace {

// The palette the runs of every method give, the one testing_support::PaletteFor gives in-process,
// and what it adds to a palette method's output names.
constexpr const char* kPalette = "acep7-measured";
std::string PaletteSuffix(const pipeline::MethodInfo& m, const char* palette = kPalette) {
    return m.NeedsPalette() ? std::string("-") + palette : std::string();
}

namespace fs = std::filesystem;

// An exitCode of -1 means the program could not be started; 128 plus a signal number means that
// the signal ended it.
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
        m_dir = testing_support::FreshTestFolder("quenby-cli");
        // The odd sizes are deliberate test material: a row of 37 pixels takes 111 bytes, which
        // BMP pads to 112, so a mistake with the padding shows in the output bytes.
        m_input = testing_support::BuildBmp(testing_support::Awkward(37, 23));
        testing_support::WriteFile(Path("in.bmp"), m_input);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // Standard output goes to a file read back afterwards, or to the caller's descriptor.
    Outcome Render(std::vector<std::string> args, int standardOutput = -1) const {
        // The program's path becomes argv[0], which Run also uses as the file to start.
        args.insert(args.begin(), QUENBY_RENDER);
        return Run(std::move(args), standardOutput);
    }

    // With standard input read from a file.
    Outcome RenderFrom(const std::string& standardInput, std::vector<std::string> args) const {
        args.insert(args.begin(), QUENBY_RENDER);
        return Run(std::move(args), -1, standardInput);
    }

    // Every file under a folder of the test's, by name, with its bytes.
    std::map<std::string, std::vector<std::uint8_t>> Folder(const std::string& name) const {
        // The map sorts by name, so the unspecified order of directory_iterator does not matter
        // and a whole folder can be compared in one step. Subfolders are not entered.
        std::map<std::string, std::vector<std::uint8_t>> files;
        for (const auto& entry : fs::directory_iterator(m_dir / name))
            files[entry.path().filename().string()] =
                testing_support::ReadFile(entry.path().string());
        return files;
    }

    // quenby-render with its address space limited to kilobytes, as `ulimit -v` does, and one
    // thread, whose stack is then all the address space threads take.
    Outcome RenderLimited(long kilobytes, std::vector<std::string> args) const {
        // After the command text, sh takes the next argument as $0 and the rest as "$@", so the
        // path and arguments pass through without being quoted. exec replaces the shell, so the
        // limit stays in force and the exit status is the program's own.
        args.insert(args.begin(), {"/bin/sh", "-c",
                                   "ulimit -v " + std::to_string(kilobytes) +
                                       " && QUENBY_THREADS=1 exec \"$0\" \"$@\"",
                                   QUENBY_RENDER});
        return Run(std::move(args));
    }

    // How a run is started beyond its arguments.
    struct Spawning {
        int standardOutput = -1;               // a descriptor of the caller's; -1: a file read back
        std::string standardInput;             // a file to read; empty: the caller's
        bool closeStandard = false;            // start with descriptors 0, 1 and 2 closed
        std::string folder;                    // the working folder; empty: the caller's
        std::vector<std::string> environment;  // NAME=VALUE beside the caller's
    };

    Outcome Run(std::vector<std::string> args, int standardOutput = -1,
                const std::string& standardInput = "") const {
        Spawning how;
        how.standardOutput = standardOutput;
        how.standardInput = standardInput;
        return Spawn(std::move(args), how);
    }

    Outcome Spawn(std::vector<std::string> args, const Spawning& how) const {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables = how.environment;
        for (char** e = environ; *e != nullptr; ++e) variables.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& v : variables) envp.push_back(v.data());
        envp.push_back(nullptr);
        const std::string outPath = Path("stdout.txt"), errPath = Path("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (how.closeStandard) {
            for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addclose(&actions, fd);
        } else {
            if (how.standardOutput >= 0)
                posix_spawn_file_actions_adddup2(&actions, how.standardOutput, 1);
            else
                posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
                                                 O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (!how.standardInput.empty())
                posix_spawn_file_actions_addopen(&actions, 0, how.standardInput.c_str(), O_RDONLY,
                                                 0);
        }
        if (!how.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, how.folder.c_str());
        pid_t pid = 0;
        Outcome run;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        if (how.closeStandard) return run;
        if (how.standardOutput < 0) run.out = Slurp(outPath);
        run.err = Slurp(errPath);
        fs::remove(outPath);
        fs::remove(errPath);
        return run;
    }

    // quenby-render with a memory budget of its own.
    Outcome RenderWithin(const std::string& mebibytes, std::vector<std::string> args) const {
        args.insert(args.begin(), QUENBY_RENDER);
        Spawning how;
        how.environment = {"QUENBY_MEMORY_MIB=" + mebibytes};
        return Spawn(std::move(args), how);
    }

    // What the same settings give in-process.
    std::vector<std::uint8_t> Expected(int code, bool gray, std::int32_t levels = 1,
                                       const halftone::MethodOptions& options = {}) const {
        platform::MemoryFile file(m_input);
        image::CMyDIB picture;
        EXPECT_EQ(picture.Read(file), 1);
        pipeline::RenderSpec settings;
        settings.method = pipeline::FindMethod(code);
        settings.gray = gray;
        settings.levelCount = levels;
        settings.options = options;
        settings.palette = testing_support::PaletteFor(*settings.method);
        EXPECT_EQ(pipeline::ProcessPicture(picture, settings), pipeline::Applied::kRan);
        return *image::EncodeBmp24(picture);
    }

    // What the writer makes of bmp, a BMP file, in format.
    static std::vector<std::uint8_t> Encoded(const std::vector<std::uint8_t>& bmp,
                                             image::OutputFormat format) {
        // Goes through a decoded picture, so a result of Expected can be turned into what the
        // program should write in another format.
        platform::MemoryFile file(bmp);
        image::CMyDIB picture;
        EXPECT_EQ(picture.Read(file), 1);
        return image::EncodePicture(picture, format).bytes;
    }

    // Only the files a test made itself: no temporary or partial output is left behind.
    std::vector<std::string> Files() const { return testing_support::FileNames(m_dir); }

    // Removed with everything in it by TearDown, so tests need not clean up after themselves.
    fs::path m_dir;
    // The bytes of in.bmp as written, kept so that Expected need not read the file back.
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
        fs::remove(Path("out.bmp"));  // a picture there is kept unless --force
        const Outcome run = Render(args);
        SCOPED_TRACE(args[0] + " " + std::to_string(c.code));
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(testing_support::ReadFile(Path("out.bmp")), Expected(c.code, c.gray, c.levels));
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"in.bmp", "out.bmp"}));
}

TEST_F(RenderCliTest, WritesTheFormatOfTheExtensionUnlessFormatNamesOne) {
    using image::OutputFormat;
    // The extension counts in any mix of upper and lower case, and --format wins over it, even
    // where the two disagree as in the last row.
    const struct {
        std::vector<std::string> options;
        std::string output;
        OutputFormat format;
    } cases[] = {
        {{}, "out.png", OutputFormat::kPng},
        {{}, "OUT.PNG", OutputFormat::kPng},
        {{}, "out.Ppm", OutputFormat::kPpm},
        {{"--gray"}, "out.pgm", OutputFormat::kPgm},
        {{"--format", "png"}, "out.bmp", OutputFormat::kPng},
        {{"--format=PPM"}, "no-extension", OutputFormat::kPpm},
        {{"--format", "bmp"}, "out.png", OutputFormat::kBmp},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        // These follow the case's own options, so --gray and --format are also tried in front of
        // --method.
        for (const char* a : {"--method", "101"}) args.push_back(a);
        args.push_back(Path("in.bmp"));
        args.push_back(Path(c.output));
        const Outcome run = Render(args);
        SCOPED_TRACE(c.output);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // Only the case that starts with --gray expects a gray render; the test for empty comes
        // first because most cases have no options at all.
        EXPECT_EQ(testing_support::ReadFile(Path(c.output)),
                  Encoded(Expected(101, !c.options.empty() && c.options[0] == "--gray"), c.format));
        // Without this a later case that writes the same name, such as the second out.png, could
        // pass on an older file.
        fs::remove(Path(c.output));
    }
}

// Black and white goes into a 1-bit gray PNG, a few colours into an indexed one; either reads back
// as the pixels of the BMP of the same render.
TEST_F(RenderCliTest, PngOutputIsTheSmallestFormOfTheSamePixels) {
    const struct {
        const char* method;
        testing_support::PngForm form;
    } cases[] = {{"30", {1, 0, 0}},
                 {"16", {1, 0, 0}},
                 {"101", {4, 3, 8}},
                 {"102", {8, 3, 64}},
                 {"206", {8, 2, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        ASSERT_EQ(
            Render({"--force", "--method", c.method, Path("in.bmp"), Path("out.png")}).exitCode, 0);
        ASSERT_EQ(
            Render({"--force", "--method", c.method, Path("in.bmp"), Path("out.bmp")}).exitCode, 0);
        const auto png = testing_support::ReadFile(Path("out.png"));
        EXPECT_EQ(testing_support::PngFormOf(png), c.form);
        platform::MemoryFile bmp(testing_support::ReadFile(Path("out.bmp")));
        image::CMyDIB picture;
        ASSERT_EQ(picture.Read(bmp), 1);
        picture.BitsToWork();
        const auto back = testing_support::ReadPng(png);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->bytes, std::vector<std::uint8_t>(picture.GetWork(),
                                                         picture.GetWork() + back->bytes.size()));
        EXPECT_EQ(back->bytes.size(), 37u * 23u * 3u);
    }
}

TEST_F(RenderCliTest, AFormatThatCannotHoldTheResultIsRefusedNamingOneThatCan) {
    // An earlier file under the refused name, to prove that a refusal leaves it alone.
    testing_support::WriteFile(Path("out.pbm"), {1, 2, 3});
    // What decides is the colours in the result: the same PBM is refused once for coloured pixels
    // and once for gray ones, and the advice names PPM or PGM accordingly.
    const struct {
        std::vector<std::string> args;
        std::string output;
        std::string reason;
    } cases[] = {
        {{"--method", "101"},
         "out.pbm",
         "PBM holds only black and white pixels; it has coloured pixels: PPM (or PNG) fits it"},
        {{"--gray", "--method", "100", "--levels", "4"},
         "out.pbm",
         "PBM holds only black and white pixels; it has gray pixels: PGM (or PNG) fits it"},
        {{"--method", "101"},
         "out.pgm",
         "PGM holds only gray pixels; it has coloured pixels: PPM (or PNG) fits it"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(Path("in.bmp"));
        args.push_back(Path(c.output));
        const Outcome run = Render(args);
        // This is not a usage error with status 2, because the command line is well formed and it
        // is the result that does not fit.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "quenby-render: " + Path(c.output) + ": " + c.reason + "\n");
    }
    EXPECT_EQ(testing_support::ReadFile(Path("out.pbm")), (std::vector<std::uint8_t>{1, 2, 3}));
    // out.pgm is not in the list: a refused output that did not exist is not created either.
    EXPECT_EQ(Files(), (std::vector<std::string>{"in.bmp", "out.pbm"}));
}

TEST_F(RenderCliTest, UsageErrorsExitTwoWithOneLineAndAPointerToHelp) {
    const struct {
        std::vector<std::string> args;
        std::string reason;
    } cases[] = {
        {{}, "missing --method"},
        {{"--method", "99", "a.bmp", "b.bmp"}, "unknown method '99' (--list-methods shows them)"},
        {{"--method", "NoSuchMethod", "a.bmp", "b.bmp"},
         "unknown method 'NoSuchMethod' (--list-methods shows them)"},
        {{"-m", "floyd", "a", "b"}, "unknown method 'floyd'; did you mean 'fs'?"},
        {{"-m", "2,FloydSteinberg", "-o", "d", "a"},
         "unknown method 'FloydSteinberg'; did you mean 'fs'?"},
        {{"-m", "fs-rbg-9bit", "a", "b"},
         "unknown method 'fs-rbg-9bit'; did you mean 'fs-rgb-9bit'?"},
        {{"-m", "bayer-rgb-m-3", "a", "b"},
         "unknown method 'bayer-rgb-m-3'; did you mean 'bayer-rgb-n-3'?"},
        {{"-m", "fs,bayer8", "-o", Path("x.png"), "a"},
         "-o " + Path("x.png") +
             " names a file, but this run makes 2 outputs; for a folder of "
             "that name: -o " +
             Path("x.png") + "/"},
        {{"-m", "fs", "-o", Path("x.pgm"), "a", "b"},
         "-o " + Path("x.pgm") +
             " names a file, but this run makes 2 outputs; for a folder of "
             "that name: -o " +
             Path("x.pgm") + "/"},
        {{"-m", "2,,30", "a.bmp"}, "empty method name in -m '2,,30'"},
        {{"-m", "fs-rgb-n-0", "a.bmp"},
         "the level count of fs-rgb-n-0 must be a whole number from 1 to 256"},
        {{"--method"}, "option --method needs a value"},
        {{"a.bmp", "-m"}, "option -m needs a value"},
        {{"--method", "16"}, "missing INPUT"},
        {{"--method", "16", "a.bmp", "b.gif"},
         "b.gif: cannot tell the format from its extension (known: bmp, png, pbm, pgm, ppm); "
         "name one with --format"},
        {{"--method", "16", "a.bmp", "png"},
         "png: cannot tell the format from its extension (known: bmp, png, pbm, pgm, ppm); "
         "name one with --format"},
        {{"--format", "gif", "--method", "16", "a.bmp", "b.png"},
         "unknown format: gif (known: bmp, png, pbm, pgm, ppm)"},
        {{"--method", "16", "a.bmp", "b.png", "--format"}, "option --format needs a value"},
        {{"--method", "16", "a", "b", "c"}, "3 outputs need a folder: name one with -o DIR"},
        {{"-m", "2,30", "a"}, "2 outputs need a folder: name one with -o DIR"},
        {{"-m", "2", "-o", "out", "a.png", "b/a.bmp"},
         "out/a.bayer2.png: two renders would write it"},
        {{"--frobnicate"}, "unknown option: --frobnicate"},
        {{"-x"}, "unknown option: -x"},
        {{"--m", "2", "a"}, "ambiguous option: --m (--method, --memory, --metrics)"},
        {{"--gray=yes", "-m", "2", "a"}, "option --gray takes no value"},
        {{"--levels", "4", "--method", "16", "a", "b"}, "method 16 takes no --levels"},
        {{"-l", "4", "-m", "2,30", "-o", "d", "a"}, "none of the methods of -m takes --levels"},
        {{"--list-methods", "extra"}, "--list-methods takes no other arguments"},
        {{"--tone-curve", "a"}, "--tone-curve takes no INPUT and goes with -m and --levels only"},
        {{"--tone-curve", "--sheet", "s.png"},
         "--tone-curve takes no INPUT and goes with -m and --levels only"},
        {{"--tone-curve", "-m", "fs-rgb-n"}, "method 200 needs --levels N (1 to 256)"},
        {{"--tone-curve", "--luma"},
         "--tone-curve takes no INPUT and goes with -m and --levels only"},
        {{"-m", "sierra", "--strength", "50", "a", "b"}, "--strength: SierraMono does not take it"},
        // Given at its default it is still given.
        {{"-m", "jjn,fs", "--strength=100", "-o", "d", "a"},
         "--strength: FloydSteinbergMono does not take it"},
        {{"-m", "jjn,fs-rgb-3bit", "--luma", "-o", "d", "a"},
         "--luma: FloydSteinbergRgb3Bit does not take it"},
        {{"-m", "all,bayer-rgb-n-4", "--luma", "-o", "d", "a"},
         "--luma: OrderedRgbN does not take it"},
        {{"-m", "jjn,fs-rgb-6bit", "--linear", "-o", "d", "a"},
         "--linear: FloydSteinbergRgb6Bit does not take it"},
        {{"-m", "fs,bayer4", "--serpentine", "-o", "d", "a"},
         "--serpentine: OrderedMono4x4 does not take it"},
        {{"-m", "jjn", "--strength", "101", "a", "b"},
         "--strength must be a whole number from 0 to 100, not '101'"},
        {{"-m", "jjn", "--strength", "-1", "a", "b"},
         "--strength must be a whole number from 0 to 100, not '-1'"},
        {{"-m", "jjn", "--strength", "50.5", "a", "b"},
         "--strength must be a whole number from 0 to 100, not '50.5'"},
        {{"-m", "jjn", "--strength", "", "a", "b"},
         "--strength must be a whole number from 0 to 100, not ''"},
        {{"--sheet-tone", "-m", "2", "a"}, "--sheet-tone goes with --sheet only"},
        {{"--method", "100", "a", "b"}, "method 100 needs --levels N (1 to 256)"},
        {{"--method", "300", "--levels", "0", "a", "b"},
         "--levels must be a whole number from 1 to 256, not '0'"},
        {{"--method", "200", "--levels", "257", "a", "b"},
         "--levels must be a whole number from 1 to 256, not '257'"},
        {{"--method", "200", "--levels", "6x", "a", "b"},
         "--levels must be a whole number from 1 to 256, not '6x'"},
        {{"-j", "0", "-m", "2", "a"}, "-j must be a whole number from 1 to 256, not '0'"},
        {{"--crop", "8x8+0+0", "-m", "2", "a"}, "--crop goes with --sheet only"},
        {{"--sheet", "s.png", "--crop", "8x8", "a"},
         "--crop takes WxH+X+Y (as 256x256+0+0), not '8x8'"},
        {{"--sheet", "s.png", "--zoom", "65", "a"},
         "--zoom must be a whole number from 1 to 64, not '65'"},
        {{"--sheet", "-", "a", "b"},
         "--sheet - takes one INPUT, not 2: one sheet goes to standard output"},
        {{"--sheet", "out/", "a", "b"},
         "--sheet out/ is a folder; with several INPUTs name a file such as out/sheet.png (then "
         "out/a.sheet.png, …)"},
        {{"--sheet", "out/s.png", "a.png", "b", "c/a.bmp"},
         "out/a.s.png: the sheets of a.png and c/a.bmp would both be written there; give the "
         "inputs names that differ once their folders and extensions are taken away"},
        {{"--sheet", "s.png", "--report", "r", "a"}, "--sheet and --report do not go together"},
        {{"--report", "r", "-n", "a"},
         "--no-clobber does not go with --report: a report is written whole"},
        {{"--report", "r", "--format", "bmp", "a"},
         "--report writes PNG: --format does not go with it"},
        {{"--metrics", "-m", "2", "a", "-"},
         "--metrics and an OUTPUT of - cannot share standard output"},
        {{"-m", "2", "-o", "d", "-", "-"}, "standard input (-) can be read only once"},
    };
    for (const auto& c : cases) {
        const Outcome run = Render(c.args);
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "quenby-render: " + c.reason +
                               "\nTry 'quenby-render --help' for more information.\n");
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"in.bmp"}));
}

TEST_F(RenderCliTest, UnreadableInputExitsOneNamingTheFileAndLeavesNoOutput) {
    testing_support::WriteFile(Path("picture.gif"), {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0});
    const struct {
        std::string input;
        std::string message;
    } cases[] = {
        {Path("missing.bmp"),
         "quenby-render: " + Path("missing.bmp") + ": No such file or directory\n"},
        {Path("picture.gif"), "quenby-render: " + Path("picture.gif") +
                                  ": not a picture Quenby reads (starts with 47 49 46 38: GIF)\n"},
        {m_dir.string(), "quenby-render: " + m_dir.string() + ": Is a directory\n"},
        // No writer will ever come: refused at once rather than waited for.
        {Path("in.fifo"), "quenby-render: " + Path("in.fifo") + ": not a regular file\n"},
    };
    ASSERT_EQ(mkfifo(Path("in.fifo").c_str(), 0644), 0);
    for (const auto& c : cases) {
        const Outcome run = Render({"--method", "16", c.input, Path("out.bmp")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.message);
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"in.bmp", "in.fifo", "picture.gif"}));
}

TEST_F(RenderCliTest, UnwritableOutputExitsOneAndKeepsTheOldFile) {
    Outcome run = Render({"--method", "16", Path("in.bmp"), Path("no/such/dir/out.bmp")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("quenby-render: " + Path("no/such/dir/out.bmp") + ": ", 0), 0u)
        << run.err;

    // A failed render over an existing output leaves that file as it was.
    testing_support::WriteFile(Path("out.bmp"), {1, 2, 3});
    testing_support::WriteFile(Path("bad.bmp"), {'B', 'M'});
    run = Render({"--method", "16", Path("bad.bmp"), Path("out.bmp")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(testing_support::ReadFile(Path("out.bmp")), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(Files(), (std::vector<std::string>{"bad.bmp", "in.bmp", "out.bmp"}));
}

// The mode of a file that lives at the end of path.
mode_t ModeOf(const std::string& path) {
    // stat follows symbolic links, so for a link this is the mode of its target. The mask drops
    // the file type bits and keeps the permissions with set-user-ID, set-group-ID and sticky.
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

bool IsLink(const std::string& path) {
    // lstat looks at the link itself, where stat would report the file behind it. A path that does
    // not exist gives false.
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

TEST_F(RenderCliTest, AReplacedFileKeepsItsModeAndALinkedFileKeepsItsLink) {
    const std::vector<std::uint8_t> expected = Expected(16, false);
    testing_support::WriteFile(Path("out.bmp"), {1, 2, 3});
    // 0640 and, further down, 0604 differ from each other and from the 0644 that new files
    // commonly get, so a file created anew with default permissions is noticed.
    ASSERT_EQ(chmod(Path("out.bmp").c_str(), 0640), 0);
    fs::create_directory(m_dir / "real");
    testing_support::WriteFile(Path("real/picture.bmp"), {1, 2, 3});
    ASSERT_EQ(chmod(Path("real/picture.bmp").c_str(), 0604), 0);
    // A relative target is resolved from the link's own folder, so it leads to real/picture.bmp
    // under m_dir.
    fs::create_symlink("real/picture.bmp", m_dir / "link.bmp");

    for (const std::string name : {"out.bmp", "link.bmp"}) {
        SCOPED_TRACE(name);
        const Outcome run = Render({"--method", "16", Path("in.bmp"), Path(name)});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // For link.bmp this reads through the link, so it shows that the target got the new bytes.
        EXPECT_EQ(testing_support::ReadFile(Path(name)), expected);
    }
    EXPECT_EQ(ModeOf(Path("out.bmp")), 0640u);
    // Writing a new file over the name link.bmp would also have given the right bytes above, but
    // would have destroyed the link.
    EXPECT_TRUE(IsLink(Path("link.bmp")));
    EXPECT_EQ(ModeOf(Path("real/picture.bmp")), 0604u);
    // Neither folder may hold a leftover: this list covers the upper one and the next check looks
    // into real.
    EXPECT_EQ(Files(), (std::vector<std::string>{"in.bmp", "link.bmp", "out.bmp", "real"}));
    EXPECT_EQ(fs::directory_iterator(m_dir / "real")->path().filename(), "picture.bmp");
}

// A link planted in an output folder, where the outputs' names are known beforehand, leads no
// write out of the folder: that output is refused with the reason, the others are written.
TEST_F(RenderCliTest, ALinkInAnOutputFolderIsRefusedAndItsTargetKept) {
    const std::vector<std::uint8_t> victim{'k', 'e', 'e', 'p'};
    const struct {
        std::vector<std::string> options;
        std::string link;  // in the folder
        std::vector<std::string> written;
    } cases[] = {
        {{"-m", "fs", "-o"}, "in.fs.png", {}},
        {{"-m", "fs,sierra", "-o"}, "in.fs.png", {"in.sierra.png"}},
        {{"-m", "fs", "--format", "bmp", "-o"}, "in.fs.bmp", {}},  // streamed
        {{"-m", "fs", "--metrics", "-o"}, "metrics.tsv", {"in.fs.png"}},
        {{"-m", "fs", "--report"},
         "index.html",
         {"in.fs.png", "in.original.png", "metrics.json", "metrics.tsv"}},
        {{"-m", "fs", "--report"}, "in.original.png", {"in.fs.png"}},  // and no page
        {{"-m", "fs", "--report"}, "metrics.json", {"in.fs.png", "in.original.png", "metrics.tsv"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.back() + " " + c.link);
        fs::remove_all(m_dir / "out");
        fs::remove_all(m_dir / "elsewhere");
        fs::create_directory(m_dir / "out");
        fs::create_directory(m_dir / "elsewhere");
        testing_support::WriteFile(Path("elsewhere/victim"), victim);
        fs::create_symlink("../elsewhere/victim", m_dir / "out" / c.link);
        std::vector<std::string> args = c.options;
        args.push_back(Path("out"));
        args.push_back(Path("in.bmp"));
        const Outcome run = Render(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(Path("out/" + c.link) + ": a symbolic link"), std::string::npos)
            << run.err;
        EXPECT_EQ(testing_support::ReadFile(Path("elsewhere/victim")), victim);
        EXPECT_TRUE(IsLink(Path("out/" + c.link)));
        std::vector<std::string> names = c.written;
        names.push_back(c.link);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(testing_support::FileNames(m_dir / "out"), names);
    }
}

// Many renders side by side each make a new file, which takes the umask they were started with.
TEST_F(RenderCliTest, OutputsTakeTheUmaskHoweverManyThreadsRender) {
    std::vector<std::string> args{"/bin/sh",     "-c",     "umask 027 && exec \"$0\" \"$@\"",
                                  QUENBY_RENDER, "-j",     "8",
                                  "--no-sync",   "-m",     "all",
                                  "--palette",   kPalette, "-o",
                                  Path("out")};
    for (int i = 0; i < 8; ++i) {
        const std::string name = "in" + std::to_string(i) + ".bmp";
        testing_support::WriteFile(Path(name), m_input);
        args.push_back(Path(name));
    }
    const Outcome run = Run(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(m_dir / "out")) {
        ++files;
        EXPECT_EQ(ModeOf(entry.path().string()), 0640u) << entry.path();
    }
    EXPECT_EQ(files, 8 * pipeline::Methods().size());
}

// A closed pipe and the file size limit are write errors like any other: told, and nothing left
// behind, where their signals would end the program without a word.
TEST_F(RenderCliTest, AClosedPipeOrTheFileSizeLimitIsAWriteError) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    const Outcome piped = Render({"-m", "fs", Path("in.bmp"), "-"}, ends[1]);
    close(ends[1]);
    EXPECT_EQ(piped.exitCode, 1);
    EXPECT_EQ(piped.err, "quenby-render: standard output: Broken pipe\n");

    // Each output is larger than the one block of 512 bytes the limit lets through.
    const std::vector<std::string> cases[] = {
        {Path("out.bmp")},               // streamed
        {"--metrics", Path("out.bmp")},  // the whole picture
        {Path("out.ppm")},               // streamed, as Netpbm
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.back());
        std::vector<std::string> args{"/bin/sh",     "-c", "ulimit -f 1 && exec \"$0\" \"$@\"",
                                      QUENBY_RENDER, "-m", "fs",
                                      Path("in.bmp")};
        args.insert(args.begin() + 6, c.begin(), c.end() - 1);
        args.push_back(c.back());
        const Outcome run = Run(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.back() + ": File too large"), std::string::npos) << run.err;
        EXPECT_EQ(Files(), std::vector<std::string>{"in.bmp"});
    }
}

// Names up to the system's limit, whatever room a temporary name would need beside them.
TEST_F(RenderCliTest, OutputNamesUpToTheLongestAllowedAreWritten) {
    // 255 bytes is the usual longest file name on Linux. Appending even a short suffix to a name
    // of that length for a temporary file would fail, and at 250 a suffix of more than five
    // characters would.
    for (const std::size_t length : {245u, 250u, 255u}) {
        // The extension's four characters count towards the length: 255 is 251 letters and ".bmp".
        const std::string name = std::string(length - 4, 'x') + ".bmp";
        const Outcome run = Render({"--method", "16", Path("in.bmp"), Path(name)});
        EXPECT_EQ(run.exitCode, 0) << length << ": " << run.err;
        // The listing shows both that the full name was used and that no temporary file stayed
        // behind.
        EXPECT_EQ(Files(), (std::vector<std::string>{"in.bmp", name}));
        fs::remove(Path(name));
    }
}

// Standard output and pipes are written, not replaced by a file of the same name.
TEST_F(RenderCliTest, StreamsAreWrittenDirectly) {
    const std::vector<std::uint8_t> expected = Expected(16, false);
    // The link is resolved by the process that opens it, so in the child it means the child's own
    // standard output.
    fs::create_symlink("/proc/self/fd/1", m_dir / "to-stdout");
    // The same stream reached in two ways, directly and through a link in an ordinary folder,
    // which must not be taken for a regular file to replace.
    for (const std::string& output : {std::string("/dev/fd/1"), Path("to-stdout")}) {
        SCOPED_TRACE(output);
        // A file behind the descriptor: replacing it by name would leave this descriptor empty.
        const int captured =
            open(Path("captured").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(captured, 0);
        // A stream has no extension to tell the format by.
        const Outcome run =
            Render({"--format", "bmp", "--method", "16", Path("in.bmp"), output}, captured);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // One byte more than expected, so that surplus output makes got longer and the comparison
        // fails instead of being cut off unnoticed.
        std::vector<std::uint8_t> got(expected.size() + 1);
        // pread reads from offset 0 without regard to the file position, which the child shares
        // through its copy of the descriptor and has moved to the end. A result of -1 becomes an
        // empty vector.
        got.resize(static_cast<std::size_t>(
            std::max<ssize_t>(0, pread(captured, got.data(), got.size(), 0))));
        EXPECT_EQ(got, expected);
        close(captured);
    }
    // The link itself must outlast the write that went through it.
    EXPECT_TRUE(IsLink(Path("to-stdout")));

    // The picture fits the pipe's buffer, so the reader can wait until the run is over.
    ASSERT_EQ(mkfifo(Path("out.fifo").c_str(), 0644), 0);
    // Opened before the render, since a writer's open normally waits for a reader, and
    // non-blocking, since this open would otherwise wait for a writer. Both ends being waited for
    // in one thread would never finish.
    const int reader = open(Path("out.fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const Outcome run =
        Render({"--format", "bmp", "--method", "16", Path("in.bmp"), Path("out.fifo")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::uint8_t> got(expected.size() + 1);
    // One read is enough: 23 rows of 112 bytes are 2576 and a header comes on top, far below the
    // 64 KiB a Linux pipe usually holds. Everything is therefore in the buffer when the program
    // has ended.
    EXPECT_EQ(read(reader, got.data(), got.size()), static_cast<ssize_t>(expected.size()));
    got.resize(expected.size());
    EXPECT_EQ(got, expected);
    close(reader);
    // out.fifo keeps its place in the folder, and the fixture's capture files are gone.
    EXPECT_EQ(Files(), (std::vector<std::string>{"captured", "in.bmp", "out.fifo", "to-stdout"}));
}

TEST_F(RenderCliTest, OutputsThatAreNeitherFilesNorStreamsAreRefused) {
    fs::create_directory(m_dir / "folder");
    fs::create_symlink("nowhere.bmp", m_dir / "dangling.bmp");
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = Path("socket");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"folder", "Is a directory"},
        {"dangling.bmp", "symbolic link to a missing file"},
        {"socket", "not a regular file, character device or FIFO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run =
            Render({"--format", "bmp", "--method", "16", Path("in.bmp"), Path(c.name)});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "quenby-render: " + Path(c.name) + ": " + c.reason + "\n");
    }
    close(sock);
    EXPECT_TRUE(fs::is_directory(m_dir / "folder"));
    EXPECT_TRUE(IsLink(Path("dangling.bmp")));
    EXPECT_TRUE(fs::is_socket(m_dir / "socket"));
    EXPECT_EQ(Files(), (std::vector<std::string>{"dangling.bmp", "folder", "in.bmp", "socket"}));
}

// Within 56 MB of address space: a picture that streams renders, and one whose error rows alone
// exceed it fails. The sanitizers reserve far more address space than that, so there the limit
// proves nothing.
TEST_F(RenderCliTest, NoMemoryForTheMethodExitsOneAndWritesNothing) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "an address-space limit does not go with the sanitizers";
#endif
    // A BMP goes as a stream of rows: a picture of 12 MiB renders in 56 MB of address space,
    // which would not hold it twice over, let alone its error planes.
    testing_support::WriteFile(Path("large.bmp"),
                               testing_support::BuildBmp(testing_support::Awkward(2048, 2048)));
    const Outcome streamed = RenderLimited(
        56000, {"--method", "200", "--levels", "2", Path("large.bmp"), Path("out.bmp")});
    EXPECT_EQ(streamed.exitCode, 0) << streamed.err;
    fs::remove(Path("out.bmp"));

    // Rows so wide that the three rows of each of three planes Floyd-Steinberg keeps take 72 MB.
    testing_support::WriteFile(Path("wide.bmp"),
                               testing_support::BuildBmp(testing_support::Gray(3000000, 2, 77)));
    const Outcome run = RenderLimited(
        56000, {"--method", "200", "--levels", "2", Path("wide.bmp"), Path("out.bmp")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "quenby-render: " + Path("wide.bmp") +
                           ": not enough memory for FloydSteinbergRgbN on 3000000 x 2\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Files(), (std::vector<std::string>{"in.bmp", "large.bmp", "wide.bmp"}));
}

// A BMP written to a file goes as a stream of rows, to a device as a whole picture: the same bytes.
TEST_F(RenderCliTest, AStreamedRenderGivesTheWholePicturesBytes) {
    testing_support::WriteFile(Path("tall.bmp"),
                               testing_support::BuildBmp(testing_support::Awkward(301, 1500)));
    for (const char* method : {"16", "30", "31", "206"}) {
        SCOPED_TRACE(method);
        const Outcome streamed =
            Render({"--force", "--method", method, Path("tall.bmp"), Path("out.bmp")});
        EXPECT_EQ(streamed.exitCode, 0) << streamed.err;
        const int captured =
            open(Path("captured").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(captured, 0);
        const Outcome whole = Render(
            {"--format", "bmp", "--method", method, Path("tall.bmp"), "/dev/fd/1"}, captured);
        EXPECT_EQ(whole.exitCode, 0) << whole.err;
        close(captured);
        EXPECT_EQ(testing_support::ReadFile(Path("out.bmp")),
                  testing_support::ReadFile(Path("captured")));
    }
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
    EXPECT_NE(run.out.find("16\tOrderedMono16x16\tQuenby 16x16\tbayer16\tblack and white"),
              std::string::npos);
    EXPECT_EQ(static_cast<std::size_t>(std::count(run.out.begin(), run.out.end(), '\n')),
              pipeline::Methods().size());
    // Every option is in the help text.
    run = Render({"--help"});
    // Within 80 columns, each description at the same column, and the usage lines as help2man
    // reads a synopsis: "Usage: PROGRAM ..." and then "  or:  PROGRAM ...".
    std::istringstream help(run.out);
    std::size_t number = 0;
    bool usage = true;
    for (std::string line; std::getline(help, line); ++number) {
        SCOPED_TRACE(line);
        EXPECT_LE(line.size(), 80u);
        const std::size_t gap = line.find("  ", 2);
        if (line.rfind("  -", 0) == 0 && gap != std::string::npos) {
            EXPECT_EQ(line.find_first_not_of(' ', gap), 22u);
        }
        usage = usage && !line.empty();
        const char* start = number == 0 ? "Usage: quenby-render " : "  or:  quenby-render ";
        if (usage) {
            EXPECT_EQ(line.rfind(start, 0), 0u);
        }
    }
    EXPECT_GT(number, 40u);
    for (const char* option :
         {"-m, --method", "-l, --levels",     "-g, --gray",     "-o, --output-dir",
          "--format",     "-n, --no-clobber", "--no-sync",      "-j, --jobs",
          "--metrics",    "--json",           "--sheet",        "--crop",
          "--zoom",       "--report",         "--list-methods", "--palette",
          "--device",     "--list-palettes",  "-h, --help",     "-V, --version",
          "Exit status"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

// The tone curves: a column per method of the table in its order, a line per level.
TEST_F(RenderCliTest, ToneCurvePrintsEveryMethodsMeanAtEveryLevel) {
    Outcome run = Render({"--tone-curve"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::string header = "level";
    for (const pipeline::MethodInfo& m : pipeline::Methods()) {
        if (m.NeedsPalette()) continue;  // a palette method needs --palette
        header += '\t';
        header += m.name;
        if (m.TakesLevelCount()) header += "-6";
    }
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), header);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 257);
    EXPECT_NE(run.out.find("\n255\t255.000\t"), std::string::npos);

    run = Render({"--tone-curve", "-m", "sierra-rgb-n,fs", "-l", "1"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.rfind("level\tsierra-rgb-n-1\tfs\n0\t0.000\t0.000\n", 0), 0u) << run.out;
}

// -m all names every method: STEM.NAME.EXT with the short name, the level count after the
// level-count methods' names; each file is the bytes of that method's single render.
TEST_F(RenderCliTest, ManyMethodsWriteOneNamedFileEachAsTheirSingleRendersWould) {
    const Outcome run = Render({"-m", "all", "-l", "5", "--palette", kPalette, "--format", "bmp",
                                "-o", Path("out"), Path("in.bmp")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
    const auto files = Folder("out");
    std::map<std::string, std::vector<std::uint8_t>> expected;
    for (const pipeline::MethodInfo& m : pipeline::Methods())
        expected["in." + std::string(m.name) + (m.TakesLevelCount() ? "-5" : "") +
                 PaletteSuffix(m) + ".bmp"] = Expected(m.code, false, 5);
    EXPECT_EQ(files.size(), expected.size());
    for (const auto& [name, bytes] : expected) {
        SCOPED_TRACE(name);
        ASSERT_EQ(files.count(name), 1u);
        EXPECT_EQ(files.at(name), bytes);
    }
    // Names by code, function name, short name and a level count of its own; gray for all.
    const Outcome gray = Render({"-g", "-m", "16,FloydSteinbergMono,sierra-lite,fs-rgb-n-3",
                                 "--format=bmp", "-o", Path("gray"), Path("in.bmp")});
    EXPECT_EQ(gray.exitCode, 0) << gray.err;
    EXPECT_EQ(Folder("gray"), (std::map<std::string, std::vector<std::uint8_t>>{
                                  {"in.bayer16.bmp", Expected(16, true)},
                                  {"in.fs.bmp", Expected(30, true)},
                                  {"in.sierra-lite.bmp", Expected(32, true)},
                                  {"in.fs-rgb-n-3.bmp", Expected(200, true, 3)}}));
}

// With -m all each option goes to the methods that take it, and a name carries the options its
// render ran with, so that renders with other options never overwrite it.
TEST_F(RenderCliTest, MethodOptionsGoToTheMethodsThatTakeThemAndIntoTheirNames) {
    const Outcome run =
        Render({"-m", "all", "-l", "5", "--luma", "--strength", "40", "--linear", "--serpentine",
                "--palette", kPalette, "--format", "bmp", "-o", Path("out"), Path("in.bmp")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto files = Folder("out");
    EXPECT_EQ(files.size(), pipeline::Methods().size());
    for (const pipeline::MethodInfo& m : pipeline::Methods()) {
        halftone::MethodOptions taken;
        std::string name = "in." + std::string(m.name) + (m.TakesLevelCount() ? "-5" : "");
        if (m.Takes(pipeline::MethodOption::kSerpentine)) {
            taken.serpentine = true;
            name += "-serpentine";
        }
        if (m.Takes(pipeline::MethodOption::kLinear)) {
            taken.linear = true;
            name += "-linear";
        }
        if (m.Takes(pipeline::MethodOption::kLuma)) {
            taken.luma = true;
            name += "-luma";
        }
        if (m.Takes(pipeline::MethodOption::kStrength)) {
            taken.strength = 40;
            name += "-s40";
        }
        name += PaletteSuffix(m);  // after the options
        SCOPED_TRACE(name);
        ASSERT_EQ(files.count(name + ".bmp"), 1u);
        EXPECT_EQ(files.at(name + ".bmp"), Expected(m.code, false, 5, taken));
    }
    EXPECT_EQ(files.count("in.jjn-serpentine-linear-luma-s40.bmp"), 1u);
    EXPECT_EQ(files.count("in.jjn-rgb-n-5-serpentine-linear-s40.bmp"), 1u);
    EXPECT_EQ(files.count("in.fs-serpentine-linear-luma.bmp"), 1u);
    EXPECT_EQ(files.count("in.fs-rgb-n-5-serpentine-linear.bmp"), 1u);
    EXPECT_EQ(files.count("in.fs-rgb-6bit-serpentine.bmp"), 1u);
    EXPECT_EQ(files.count(std::string("in.palette-fs-serpentine-linear-s40-") + kPalette + ".bmp"),
              1u);
    // The options reach the method: they change its bytes on this colour picture.
    EXPECT_NE(files.at("in.jjn-serpentine-linear-luma-s40.bmp"), Expected(33, false));
    EXPECT_NE(files.at("in.bayer16-luma.bmp"), Expected(16, false));
    // --list-methods shows what each takes, last on its line.
    const Outcome list = Render({"--list-methods"});
    EXPECT_NE(list.out.find("\tjjn\t"), std::string::npos);
    for (const char* line : {"\tserpentine,luma,linear,strength\n", "\tluma\n",
                             "\tserpentine,linear,strength\n", "\tserpentine\n", "\t-\n"})
        EXPECT_NE(list.out.find(line), std::string::npos) << line;
}

// Names are the table's in any case: every method by its short name in capitals and by its
// function name in small letters writes the file of its short name.
TEST_F(RenderCliTest, MethodNamesAreTakenInAnyCase) {
    std::string upper, lower;
    std::vector<std::string> expected;
    for (const pipeline::MethodInfo& m : pipeline::Methods()) {
        for (const char c : m.name) upper += static_cast<char>(std::toupper(c));
        for (const char c : m.function) lower += static_cast<char>(std::tolower(c));
        upper += ',';
        lower += ',';
        expected.push_back("in." + std::string(m.name) + (m.TakesLevelCount() ? "-3" : "") +
                           PaletteSuffix(m, "gray16") + ".pgm");
    }
    upper.pop_back();
    lower.pop_back();
    std::sort(expected.begin(), expected.end());
    for (const std::string& list : {upper, lower, std::string("ALL")}) {
        SCOPED_TRACE(list);
        fs::remove_all(m_dir / "out");
        const Outcome run = Render({"-g", "-l", "3", "-m", list, "--palette", "gray16", "--format",
                                    "pgm", "-o", Path("out"), Path("in.bmp")});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(testing_support::FileNames(m_dir / "out"), expected);
    }
    const Outcome run = Render({"-m", "Sierra-RGB-N-4", Path("in.bmp"), Path("out.bmp")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(testing_support::ReadFile(Path("out.bmp")), Expected(300, false, 4));
}

// -o names a folder when it is one or ends in /; a name with a picture extension is otherwise the
// file of a run's one output, written as the OUTPUT of the single-render form is.
TEST_F(RenderCliTest, DashOWithAPictureExtensionIsTheOneOutputsFile) {
    const std::vector<std::uint8_t> fs = Expected(30, false);
    fs::create_directory(m_dir / "old.png");
    testing_support::WriteFile(Path("kept.bmp"), m_input);
    fs::create_directory(m_dir / "real");
    testing_support::WriteFile(Path("real/linked.bmp"), {1, 2, 3});
    fs::create_symlink("real/linked.bmp", m_dir / "link.bmp");
    const struct {
        std::vector<std::string> options;
        std::string output;  // the file written
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {{"-o", Path("out.png")}, "out.png", Encoded(fs, image::OutputFormat::kPng)},
        {{"--output-dir=" + Path("OUT.Bmp")}, "OUT.Bmp", fs},
        {{"--format", "ppm", "-o", Path("out.pgm")},
         "out.pgm",
         Encoded(fs, image::OutputFormat::kPpm)},
        {{"-o", Path("new.png/")}, "new.png/in.fs.png", Encoded(fs, image::OutputFormat::kPng)},
        {{"-o", Path("old.png")}, "old.png/in.fs.png", Encoded(fs, image::OutputFormat::kPng)},
        // Named, so meant: a picture there is replaced without --force.
        {{"-o", Path("kept.bmp")}, "kept.bmp", fs},
        // And a link is followed, as the single-render form's OUTPUT is.
        {{"-o", Path("link.bmp")}, "real/linked.bmp", fs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        std::vector<std::string> args = c.options;
        for (const std::string& a : {std::string("-m"), std::string("fs"), Path("in.bmp")})
            args.push_back(a);
        const Outcome run = Render(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(testing_support::ReadFile(Path(c.output)), c.bytes);
    }
    EXPECT_TRUE(IsLink(Path("link.bmp")));
    EXPECT_EQ(Files(),
              (std::vector<std::string>{"OUT.Bmp", "in.bmp", "kept.bmp", "link.bmp", "new.png",
                                        "old.png", "out.pgm", "out.png", "real"}));
}

// The outputs are the same bytes however many renders run side by side and however the
// threads are shared among them; PNG, so the writers' threads take part too.
TEST_F(RenderCliTest, JobsAndThreadsChangeNoOutputByte) {
    testing_support::WriteFile(Path("large.bmp"),
                               testing_support::BuildBmp(testing_support::Awkward(301, 203)));
    std::map<std::string, std::vector<std::uint8_t>> first;
    for (const std::string jobs : {"1", "16", "3"}) {
        SCOPED_TRACE(jobs);
        const std::string dir = "j" + jobs;
        const Outcome run = Render({"-m", "all", "--palette", kPalette, "-j", jobs, "-o", Path(dir),
                                    Path("large.bmp"), Path("in.bmp")});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const auto files = Folder(dir);
        EXPECT_EQ(files.size(), 2 * pipeline::Methods().size());
        if (first.empty())
            first = files;
        else
            EXPECT_TRUE(files == first);
    }
    // And each is its single render's.
    const struct {
        std::vector<std::string> args;
        const char* name;
    } singles[] = {
        {{"--method", "30"}, "large.fs.png"},
        {{"--method", "206"}, "large.fs-rgb-18bit.png"},
        {{"--method", "300", "--levels", "6"}, "large.sierra-rgb-n-6.png"},
    };
    for (const auto& single : singles) {
        SCOPED_TRACE(single.name);
        std::vector<std::string> args = single.args;
        args.push_back(Path("large.bmp"));
        args.push_back(Path("single.png"));
        fs::remove(Path("single.png"));
        const Outcome run = Render(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(testing_support::ReadFile(Path("single.png")), first.at(single.name));
    }
}

// A picture decoded once and shared by its renders, each rendered, measured and cropped band by
// band: the same bytes and figures whatever the budget lets run at once and however many jobs,
// and each render's figures are its single render's.
TEST_F(RenderCliTest, TheBudgetAndJobsChangeNoOutputByteNorFigure) {
    testing_support::WriteFile(Path("large.bmp"),
                               testing_support::BuildBmp(testing_support::Awkward(301, 203)));
    // The figures and names of metrics.tsv, the method's time and the output's folder left out.
    const auto figures = [](const std::vector<std::uint8_t>& tsv) {
        std::string kept, line;
        std::istringstream lines(std::string(tsv.begin(), tsv.end()));
        std::vector<std::string> header;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string field;
            for (std::size_t i = 0; std::getline(fields, field, '\t'); ++i) {
                if (header.size() <= i) header.push_back(field);
                if (header[i] != "ms" && header[i] != "output") kept += field + '\t';
            }
            kept += '\n';
        }
        return kept;
    };
    std::map<std::string, std::vector<std::uint8_t>> first;
    std::string firstFigures;
    const std::vector<std::string> runs[] = {
        {"-j", "1", "--memory", "100000"}, {"-j", "7", "--memory", "70"}, {"-j", "3"}};
    for (const auto& settings : runs) {
        const std::string dir = "run" + settings[1];
        SCOPED_TRACE(dir);
        std::vector<std::string> args = {"-m", "all", "--metrics", "-o", Path(dir)};
        args.insert(args.end(), settings.begin(), settings.end());
        args.push_back(Path("large.bmp"));
        const Outcome run = Render(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        auto files = Folder(dir);
        const std::string measured = figures(files.at("metrics.tsv"));
        files.erase("metrics.tsv");
        if (first.empty()) {
            first = files;
            firstFigures = measured;
        } else {
            EXPECT_TRUE(files == first);
            EXPECT_EQ(measured, firstFigures);
        }
    }
    // A single render measures the whole picture at once.
    const Outcome single =
        Render({"--method", "31", "--metrics", Path("large.bmp"), Path("s.png")});
    ASSERT_EQ(single.exitCode, 0) << single.err;
    const std::vector<std::uint8_t> line(single.out.begin(), single.out.end());
    const std::string singleFigures = figures(line);
    EXPECT_NE(firstFigures.find(
                  singleFigures.substr(singleFigures.find('\n') + 1 + Path("large.bmp").size())),
              std::string::npos)
        << singleFigures;
    // The option is the one budget, over the variable; one render that cannot fit is refused.
    const Outcome over = RenderWithin(
        "1", {"--memory", "100000", "-m", "fs,bayer4", "-o", Path("over"), Path("large.bmp")});
    EXPECT_EQ(over.exitCode, 0) << over.err;
    const Outcome tight =
        Render({"--memory", "1", "-m", "fs,bayer4", "-o", Path("tight"), Path("large.bmp")});
    EXPECT_EQ(tight.exitCode, 1);
    EXPECT_NE(tight.err.find("more than the 1 MiB of memory this run may use"), std::string::npos)
        << tight.err;
    EXPECT_EQ(Render({"--memory", "0", "-m", "fs", Path("large.bmp"), Path("z.png")}).exitCode, 2);
}

// A shared picture's renders go band by band into their outputs' writers: the bytes (and the
// refusals) of renders that each stream their own file, in every format and from a progressive
// JPEG; and a report's original,
// written as it is, the held writer's bytes, or held when --gray makes its form unknown.
TEST_F(RenderCliTest, ASharedPictureWritesTheBytesOfRendersOnTheirOwn) {
    const std::vector<std::uint8_t> bmp =
        testing_support::BuildBmp(testing_support::Awkward(301, 203));
    testing_support::WriteFile(Path("large.bmp"), bmp);
    for (const char* format : {"png", "bmp", "pbm", "ppm"}) {
        SCOPED_TRACE(format);
        // With figures the picture is decoded once for all; without, each render streams it.
        const std::string shared = std::string("shared-") + format;
        const std::string alone = std::string("alone-") + format;
        const Outcome one = Render({"-m", "all", "--metrics", "--format", format, "-j", "4", "-o",
                                    Path(shared), Path("large.bmp")});
        const Outcome other =
            Render({"-m", "all", "--format", format, "-o", Path(alone), Path("large.bmp")});
        EXPECT_EQ(one.exitCode, other.exitCode) << one.err;
        auto files = Folder(shared);
        files.erase("metrics.tsv");
        EXPECT_EQ(files.size(), Folder(alone).size());
        EXPECT_TRUE(files == Folder(alone));
        std::istringstream a(one.err), b(other.err);
        std::set<std::string> told[2];
        for (std::string line; std::getline(a, line);) told[0].insert(line.substr(line.rfind('/')));
        for (std::string line; std::getline(b, line);) told[1].insert(line.substr(line.rfind('/')));
        EXPECT_EQ(told[0], told[1]);
    }
    // A progressive JPEG's stream would hold its coefficients in every render: it is shared.
    testing_support::JpegLayout progressive;
    progressive.progressive = true;
    testing_support::WriteFile(
        Path("prog.jpg"),
        testing_support::BuildJpeg(testing_support::Awkward(301, 203), progressive));
    const Outcome all = Render(
        {"-m", "all", "--palette", kPalette, "-j", "4", "-o", Path("prog"), Path("prog.jpg")});
    ASSERT_EQ(all.exitCode, 0) << all.err;
    const auto results = Folder("prog");
    EXPECT_EQ(results.size(), pipeline::Methods().size());
    for (const auto& [name, bytes] : results) {
        SCOPED_TRACE(name);
        std::string method = name.substr(5, name.size() - 9);  // prog.NAME.png
        std::vector<std::string> args = {"--method", method};
        if (const std::string suffix = std::string("-") + kPalette; method.ends_with(suffix))
            args = {"--method", method.substr(0, method.size() - suffix.size()), "--palette",
                    kPalette};
        fs::remove(Path("single.png"));
        args.insert(args.end(), {Path("prog.jpg"), Path("single.png")});
        const Outcome single = Render(args);
        ASSERT_EQ(single.exitCode, 0) << single.err;
        EXPECT_EQ(testing_support::ReadFile(Path("single.png")), bytes);
    }
    std::map<std::string, std::vector<std::uint8_t>> first;
    for (const std::vector<std::string>& settings :
         {std::vector<std::string>{"-j", "1"}, {"-j", "3", "--memory", "70"}}) {
        for (const bool gray : {false, true}) {
            const std::string dir = "report" + settings[1] + (gray ? "gray" : "");
            std::vector<std::string> args = {"-m", "2,fs", "--report", Path(dir)};
            if (gray) args.push_back("--gray");
            args.insert(args.end(), settings.begin(), settings.end());
            args.push_back(Path("large.bmp"));
            const Outcome run = Render(args);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            const auto files = Folder(dir);
            const std::string key = gray ? "gray" : "plain";
            if (!first.count(key)) first[key] = files.at("large.original.png");
            EXPECT_EQ(files.at("large.original.png"), first[key]) << dir;
        }
    }
    EXPECT_EQ(first["plain"], Encoded(bmp, image::OutputFormat::kPng));
    ASSERT_TRUE(testing_support::ReadPng(first["gray"]).has_value());
    platform::MemoryFile file(bmp);
    image::CMyDIB picture;
    ASSERT_EQ(picture.Read(file), 1);
    picture.BitsToWork();
    pipeline::ToGray(picture.GetWork(), picture.GetWidth(), picture.GetHeight());
    picture.WorkToBits();
    EXPECT_EQ(first["gray"], image::EncodePicture(picture, image::OutputFormat::kPng).bytes);
}

// One bad input among good ones: the others are all written, the bad one is named once, and the
// run ends with 1.
TEST_F(RenderCliTest, ABadInputIsNamedOnceAndTheOthersAreStillDone) {
    testing_support::WriteFile(Path("b.bmp"), {'B', 'M', 1, 2});
    const Outcome run = Render({"-m", "2,fs", "--format", "bmp", "-j", "4", "-o", Path("out"),
                                Path("in.bmp"), Path("b.bmp"), Path("missing.bmp")});
    EXPECT_EQ(run.exitCode, 1);
    std::istringstream lines(run.err);
    std::vector<std::string> errors;
    for (std::string line; std::getline(lines, line);) errors.push_back(line);
    ASSERT_EQ(errors.size(), 2u) << run.err;
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors[0].rfind("quenby-render: " + Path("b.bmp") + ": ", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1], "quenby-render: " + Path("missing.bmp") + ": No such file or directory");
    EXPECT_EQ(Folder("out"),
              (std::map<std::string, std::vector<std::uint8_t>>{
                  {"in.bayer2.bmp", Expected(2, false)}, {"in.fs.bmp", Expected(30, false)}}));
}

TEST_F(RenderCliTest, NoClobberKeepsEveryOutputThatExists) {
    fs::create_directory(m_dir / "out");
    // Contents that no render could produce, so that a file kept and a file written again are easy
    // to tell apart.
    testing_support::WriteFile(Path("out/in.fs.bmp"), {1, 2, 3});
    testing_support::WriteFile(Path("out/metrics.tsv"), {4});
    // An output that already exists is passed over without a message and without a failing status,
    // and the missing one is still rendered.
    const Outcome run = Render(
        {"-n", "-m", "fs,2", "--metrics", "--format", "bmp", "-o", Path("out"), Path("in.bmp")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // metrics.tsv is kept like the pictures are, although --metrics would otherwise have written
    // it.
    EXPECT_EQ(Folder("out"), (std::map<std::string, std::vector<std::uint8_t>>{
                                 {"in.bayer2.bmp", Expected(2, false)},
                                 {"in.fs.bmp", {1, 2, 3}},
                                 {"metrics.tsv", {4}}}));
    // Without -n the same run replaces them.
    EXPECT_EQ(Render({"-m", "fs,2", "--format", "bmp", "-o", Path("out"), Path("in.bmp")}).exitCode,
              0);
    EXPECT_EQ(testing_support::ReadFile(Path("out/in.fs.bmp")), Expected(30, false));
}

TEST_F(RenderCliTest, MinusReadsStandardInputAndWritesStandardOutput) {
    const int captured =
        open(Path("captured").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(captured, 0);
    // Calls Run directly, since this is the one case that needs both a file as standard input and
    // a descriptor for standard output.
    Outcome run = Run({QUENBY_RENDER, "--method", "16", "--format", "bmp", "-", "-"}, captured,
                      Path("in.bmp"));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::uint8_t> expected = Expected(16, false);
    std::vector<std::uint8_t> got(expected.size() + 1);
    // Reads from the start of the file whatever position the child left, as in the stream test.
    got.resize(
        static_cast<std::size_t>(std::max<ssize_t>(0, pread(captured, got.data(), got.size(), 0))));
    EXPECT_EQ(got, expected);
    close(captured);

    // A batch names standard input's results stdin.NAME.EXT.
    run = RenderFrom(Path("in.bmp"), {"-m", "2,30", "--format", "bmp", "-o", Path("out"), "-"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Folder("out"), (std::map<std::string, std::vector<std::uint8_t>>{
                                 {"stdin.bayer2.bmp", Expected(2, false)},
                                 {"stdin.fs.bmp", Expected(30, false)}}));
    // What is not a picture is named as standard input.
    run = RenderFrom(Path("captured"), {"-m", "2", "-o", Path("bad"), "-"});
    EXPECT_EQ(run.exitCode, 0) << run.err;  // captured holds a BMP: still a picture
    // Two bytes that begin no known picture.
    testing_support::WriteFile(Path("text"), {'h', 'i'});
    run = RenderFrom(Path("text"), {"-m", "2", "-o", Path("bad"), "-"});
    EXPECT_EQ(run.exitCode, 1);
    // The message says "standard input" and not "-", and only its start is compared because the
    // reason after it may vary.
    EXPECT_EQ(run.err.rfind("quenby-render: standard input: ", 0), 0u) << run.err;
}

// One line of figures per render, in the order asked, whatever order they finish in.
TEST_F(RenderCliTest, MetricsPrintAHeaderAndOneLinePerRender) {
    Outcome run = Render({"-m", "fs-rgb-9bit,2,sierra-rgb-n-4", "-j", "3", "--metrics", "-o",
                          Path("out"), Path("in.bmp")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(run.out);
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        rows.push_back(fields);
    }
    ASSERT_EQ(rows.size(), 4u) << run.out;
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), report::TsvHeader());
    const char* methods[] = {"fs-rgb-9bit", "bayer2", "sierra-rgb-n-4"};
    const char* levels[] = {"8", "2", "5"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(methods[i]);
        ASSERT_EQ(rows[i + 1].size(), 14u);
        EXPECT_EQ(rows[i + 1][0], Path("in.bmp"));
        EXPECT_EQ(rows[i + 1][1], methods[i]);
        EXPECT_EQ(rows[i + 1][3], levels[i]);
        EXPECT_EQ(rows[i + 1][5], i == 1 ? "gray" : "original");
        EXPECT_EQ(rows[i + 1][12], Path("out/in." + std::string(methods[i]) + ".png"));
        EXPECT_EQ(
            rows[i + 1][13],
            std::to_string(fs::file_size(Path("out/in." + std::string(methods[i]) + ".png"))));
    }
    EXPECT_EQ(Slurp(Path("out/metrics.tsv")), run.out);

    run = Render({"-m", "2,30", "--json", "-o", Path("json"), Path("in.bmp")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2);
    EXPECT_EQ(run.out.rfind("{\"input\":", 0), 0u) << run.out;
}

TEST_F(RenderCliTest, SheetAndReportFromTheCommandLine) {
    Outcome run = Render({"--sheet", Path("sheet.png"), "-m", "2,fs", "--crop", "16x12+3+4",
                          "--zoom", "3", Path("in.bmp")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto sheet = testing_support::ReadPng(testing_support::ReadFile(Path("sheet.png")));
    ASSERT_TRUE(sheet.has_value());
    EXPECT_GE(sheet->width, 3 * 16 * 2);  // three tiles of 48 × 36, at least two side by side

    run = Render({"--sheet", Path("sheet2.png"), "--crop", "40x12+0+0", Path("in.bmp")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "quenby-render: " + Path("in.bmp") +
                           ": the crop 40x12+0+0 does not lie within the picture of 37 x 23 "
                           "pixels\n");
    EXPECT_FALSE(fs::exists(Path("sheet2.png")));

    run = Render({"--report", Path("report"), "-m", "2,fs-rgb-n-3", Path("in.bmp")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto files = Folder("report");
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) names.push_back(name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"in.bayer2.png", "in.fs-rgb-n-3.png", "in.original.png",
                                        "index.html", "metrics.json", "metrics.tsv"}));
    const std::string tsv(files.at("metrics.tsv").begin(), files.at("metrics.tsv").end());
    EXPECT_EQ(std::count(tsv.begin(), tsv.end(), '\n'), 3);

    // Several inputs: their files side by side, one section each.
    fs::create_directory(Path("sub"));
    testing_support::WriteFile(Path("sub/two.bmp"), m_input);
    run = Render({"--report", Path("both"), "-m", "fs", Path("in.bmp"), Path("sub/two.bmp")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    names.clear();
    for (const auto& [name, bytes] : Folder("both")) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"in.fs.png", "in.original.png", "index.html",
                                               "metrics.json", "metrics.tsv", "two.fs.png",
                                               "two.original.png"}));
    run = Render({"--report", Path("same"), "-m", "fs", Path("in.bmp"), Path("sub/in.bmp")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("in.original.png: two renders would write it"), std::string::npos)
        << run.err;
}

// Several inputs get a sheet each, named after them in the sheet's folder, each the bytes its
// input's sheet has on its own on one thread; one that fails leaves the others written.
TEST_F(RenderCliTest, SeveralInputsGetASheetEachOnAnyThreadCount) {
    fs::create_directory(Path("sub"));
    testing_support::WriteFile(Path("sub/two.bmp"),
                               testing_support::BuildBmp(testing_support::Awkward(29, 41)));
    std::vector<std::vector<std::uint8_t>> alone;
    for (const char* input : {"in.bmp", "sub/two.bmp"}) {
        Spawning how;
        how.environment = {"QUENBY_THREADS=1"};
        const Outcome run = Spawn(
            {QUENBY_RENDER, "--sheet", Path("alone.png"), "-m", "2,fs", "-j", "1", Path(input)},
            how);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        alone.push_back(testing_support::ReadFile(Path("alone.png")));
    }
    fs::remove(Path("alone.png"));
    fs::create_directory(Path("sheets"));
    Spawning how;
    how.environment = {"QUENBY_THREADS=7"};
    Outcome run = Spawn({QUENBY_RENDER, "--sheet", Path("sheets/s.png"), "-m", "2,fs", "-j", "3",
                         Path("in.bmp"), Path("missing.bmp"), Path("sub/two.bmp")},
                        how);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "quenby-render: " + Path("missing.bmp") + ": No such file or directory\n");
    EXPECT_EQ(Folder("sheets"), (std::map<std::string, std::vector<std::uint8_t>>{
                                    {"in.s.png", alone[0]}, {"two.s.png", alone[1]}}));

    // --no-clobber keeps each sheet that is there and makes the others.
    testing_support::WriteFile(Path("sheets/in.s.png"), {1, 2, 3});
    fs::remove(Path("sheets/two.s.png"));
    run = Render(
        {"-n", "--sheet", Path("sheets/s.png"), "-m", "2,fs", Path("in.bmp"), Path("sub/two.bmp")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Folder("sheets"), (std::map<std::string, std::vector<std::uint8_t>>{
                                    {"in.s.png", {1, 2, 3}}, {"two.s.png", alone[1]}}));

    // A sheet's name that is another input is refused before anything is written.
    run = Render(
        {"--sheet", Path("sheets/s.png"), "-m", "fs", Path("in.bmp"), Path("sheets/in.s.png")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.rfind("quenby-render: " + Path("sheets/in.s.png") + ", the sheet of " +
                                Path("in.bmp") + ", is the input " + Path("sheets/in.s.png"),
                            0),
              0u)
        << run.err;
    EXPECT_EQ(testing_support::ReadFile(Path("sheets/in.s.png")),
              (std::vector<std::uint8_t>{1, 2, 3}));
}

// getopt_long moves the operands behind the options: they are read from where it leaves them.
TEST_F(RenderCliTest, OptionsMayComeBeforeBetweenAndAfterTheOperands) {
    testing_support::WriteFile(Path("b.bmp"), m_input);
    testing_support::WriteFile(Path("-j"), m_input);
    const std::string in = Path("in.bmp"), b = Path("b.bmp"), out = Path("out");
    using Written = std::map<std::string, std::vector<std::uint8_t>>;
    const Written both{{"b.fs.bmp", Expected(30, false)}, {"in.fs.bmp", Expected(30, false)}};
    const struct {
        std::vector<std::string> args;
        Written written;  // into out/
    } cases[] = {
        {{in, b, "-m", "fs", "--format", "bmp", "-o", out}, both},
        {{"-m", "fs", in, "-o", out, b, "--format=bmp"}, both},
        {{"-m", "fs", "--format", "bmp", in, b, "-j", "2", "-o", out}, both},
        {{"-g", "-m", "fs", "--format", "bmp", "-o", out, "--", "-j"},
         {{"-j.fs.bmp", Expected(30, true)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2]);
        fs::remove_all(out);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), QUENBY_RENDER);
        Spawning how;
        how.folder = m_dir.string();  // where -j is
        const Outcome run = Spawn(args, how);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(Folder("out"), c.written);
    }
    // An option between or after the single render's operands is an option, not its output.
    fs::remove_all(out);
    for (const auto& args :
         {std::vector<std::string>{"-m", "fs", in, Path("gray.bmp"), "--gray"},
          std::vector<std::string>{"-m", "fs", in, "--gray", Path("gray.bmp")}}) {
        fs::remove(Path("gray.bmp"));
        const Outcome run = Render(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(testing_support::ReadFile(Path("gray.bmp")), Expected(30, true));
    }
    EXPECT_EQ(Files(), (std::vector<std::string>{"-j", "b.bmp", "gray.bmp", "in.bmp"}));
}

// `-m fs ./*.png` in a folder of two pictures is the single-render form by its argument count
// alone: the second picture is kept unless the user says to replace it.
TEST_F(RenderCliTest, TheSingleRenderFormKeepsAPictureAtItsOutputUnlessForced) {
    const std::vector<std::uint8_t> picture = Encoded(m_input, image::OutputFormat::kPng);
    const std::vector<std::uint8_t> rendered =
        Encoded(Expected(30, false), image::OutputFormat::kPng);
    const std::vector<std::uint8_t> text{'n', 'o', 't', 'e', 's'};
    const std::string in = Path("in.bmp"), out = Path("b.png");
    const struct {
        std::vector<std::string> options;
        std::vector<std::uint8_t> before;
        int exitCode;
        std::vector<std::uint8_t> after;
    } cases[] = {
        {{}, picture, 2, picture},     {{"--force"}, picture, 0, rendered},
        {{"-n"}, picture, 0, picture},  // kept anyway, silently
        {{}, text, 0, rendered},        // not a picture: replaced as always
        {{}, m_input, 2, m_input},      // a BMP as much as a PNG
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options) + " " + std::to_string(c.before.size()));
        testing_support::WriteFile(out, c.before);
        std::vector<std::string> args = c.options;
        for (const std::string& a : {std::string("-m"), std::string("fs"), in, out})
            args.push_back(a);
        const Outcome run = Render(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(testing_support::ReadFile(out), c.after);
        if (c.exitCode == 2) {
            EXPECT_EQ(run.err, "quenby-render: " + out +
                                   " is a picture already, and would be replaced by the render "
                                   "of " +
                                   in + " (to render both: quenby-render -m fs -o DIR " + in + " " +
                                   out +
                                   "; to replace it: --force)\nTry 'quenby-render --help' for "
                                   "more information.\n");
        }
    }
    EXPECT_EQ(Render({"--force", "-n", "-m", "fs", in, out}).exitCode, 2);
    EXPECT_EQ(Files(), (std::vector<std::string>{"b.png", "in.bmp"}));
}

// With descriptors 0, 1 and 2 closed, the first files opened would take them, and the figures
// and messages would be written into outputs. Many renders side by side and many messages, so
// that some output is open when a line is printed; a few runs, since that is a matter of timing.
TEST_F(RenderCliTest, ClosedStandardStreamsPutNothingIntoOutputs) {
    const auto picture = testing_support::BuildBmp(testing_support::Awkward(440, 415));
    testing_support::WriteFile(Path("a.bmp"), picture);
    testing_support::WriteFile(Path("b.bmp"), picture);
    std::vector<std::string> args{QUENBY_RENDER, "--json",   "-m",         "all", "-l",
                                  "3",           "--format", "bmp",        "-j",  "16",
                                  "-o",          "",         Path("a.bmp")};
    args.insert(args.begin() + 4, {"--palette", kPalette});
    for (int i = 0; i < 12; ++i) args.push_back(Path("missing" + std::to_string(i) + ".bmp"));
    args.push_back(Path("b.bmp"));
    args[13] = Path("open");
    const Outcome open = Run(args);
    EXPECT_EQ(open.exitCode, 1);
    auto expected = Folder("open");
    expected.erase("metrics.tsv");
    EXPECT_EQ(expected.size(), 2 * pipeline::Methods().size());
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Spawning how;
        how.closeStandard = true;
        args[13] = Path("closed");
        fs::remove_all(args[13]);
        EXPECT_EQ(Spawn(args, how).exitCode, 1);
        auto files = Folder("closed");
        files.erase("metrics.tsv");
        EXPECT_TRUE(files == expected);
    }
}

TEST_F(RenderCliTest, WriteErrorsOnStandardOutputExitOne) {
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) GTEST_SKIP() << "no /dev/full";
    const std::vector<std::string> cases[] = {
        {"--help"},
        {"--version"},
        {"--list-methods"},
        {"--metrics", "-m", "2", "-o", Path("out"), Path("in.bmp")},
        {"--json", "-m", "2", "-o", Path("json"), Path("in.bmp")},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        const Outcome run = Render(args, full);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "quenby-render: standard output: No space left on device\n");
    }
    close(full);
    // The renders themselves are still written.
    EXPECT_EQ(Folder("json").size(), 2u);  // and metrics.tsv
    EXPECT_EQ(Folder("out").size(), 2u);   // and metrics.tsv
}

// A render reading another's output would read it before or after it is written, as -j has it.
TEST_F(RenderCliTest, AnOutputThatIsAlsoAnInputIsRefusedBeforeAnythingIsWritten) {
    const std::vector<std::uint8_t> other = Encoded(m_input, image::OutputFormat::kPpm);
    fs::create_directories(m_dir / "d");
    testing_support::WriteFile(Path("d/in.bmp"), m_input);
    testing_support::WriteFile(Path("d/in.fs.bmp"), other);
    fs::create_directories(m_dir / "r");
    fs::create_symlink("../in.bmp", m_dir / "r/in.bayer2.png");  // the same file by another name
    const struct {
        std::vector<std::string> args;
        std::string output, job, input;
    } cases[] = {
        {{"-m", "fs,2", "--format", "bmp", "-o", Path("d"), Path("d/in.bmp"), Path("d/in.fs.bmp")},
         Path("d/in.fs.bmp"),
         "fs on " + Path("d/in.bmp"),
         Path("d/in.fs.bmp")},
        {{"--report", Path("r"), "-m", "2", Path("in.bmp")},
         Path("r/in.bayer2.png"),
         "bayer2 on " + Path("in.bmp"),
         Path("in.bmp")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const Outcome run = Render(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "quenby-render: " + c.output + " (" + c.job + ") is also the input " +
                               c.input +
                               ": a render would read what another writes; write the results "
                               "into another folder\nTry 'quenby-render --help' for more "
                               "information.\n");
    }
    EXPECT_EQ(Folder("d"), (std::map<std::string, std::vector<std::uint8_t>>{
                               {"in.bmp", m_input}, {"in.fs.bmp", other}}));
    EXPECT_EQ(testing_support::FileNames(m_dir / "r"), (std::vector<std::string>{"in.bayer2.png"}));
    EXPECT_EQ(testing_support::ReadFile(Path("in.bmp")), m_input);

    // One render may replace its own input: it has read it whole first.
    const Outcome single =
        Render({"--force", "--format", "bmp", "-m", "fs", Path("d/in.bmp"), Path("d/in.bmp")});
    EXPECT_EQ(single.exitCode, 0) << single.err;
    EXPECT_EQ(testing_support::ReadFile(Path("d/in.bmp")), Expected(30, false));
}

// Standard input is held whole: what is no picture is not read on, and a picture's stream ends
// within the memory the run may use, with a reason; an allocation that fails anywhere is an exit
// with a message, never an abort. The address-space limit keeps a fault from taking the machine's
// memory; the sanitizers reserve more than it allows, so they go without it.
TEST_F(RenderCliTest, StandardInputThatNeverEndsIsStoppedWithAReason) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const std::string limit;
#else
    const std::string limit = "ulimit -v 400000; ";
#endif
    const struct {
        std::string command;
        std::string error;
    } cases[] = {
        {"exec \"$0\" -m 2 -o out - </dev/zero",
         "quenby-render: standard input: not a picture Quenby reads (starts with 00 00 00 00)\n"},
        {"(printf 'P6 9000 9000 255\\n'; exec cat /dev/zero) | QUENBY_MEMORY_MIB=16 \"$0\" -m 2 -o "
         "out -",
         "quenby-render: standard input: more than the 16 MiB of memory this run may "
         "use; name the file instead, so that it is read as it is rendered\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Spawning how;
        how.folder = m_dir.string();
        const Outcome run = Spawn({"/bin/sh", "-c", limit + c.command, QUENBY_RENDER}, how);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.error);
    }
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Memory that runs out while standard input is read.
    Spawning how;
    how.folder = m_dir.string();
    const Outcome run = Spawn({"/bin/sh", "-c",
                               "ulimit -v 60000; (printf 'P6 9000 9000 255\\n'; exec cat "
                               "/dev/zero) | \"$0\" -m 2 -o out -",
                               QUENBY_RENDER},
                              how);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "quenby-render: not enough memory\n");
#endif
    EXPECT_TRUE(!fs::exists(m_dir / "out") || fs::is_empty(m_dir / "out"));
}

// The budget bounds what the renders in flight hold together; one that alone needs more is
// refused, and the others are still done.
TEST_F(RenderCliTest, RendersStartOnlyWhileTheirMemoryFitsTheBudget) {
    testing_support::WriteFile(Path("large.bmp"),
                               testing_support::BuildBmp(testing_support::Awkward(2000, 2000)));
    const std::string large = Path("large.bmp");
    const struct {
        std::vector<std::string> args;
        std::string error;  // empty: done
    } cases[] = {
        // The figures need the picture three times over.
        {{"--metrics", "-m", "fs", "-o", Path("a"), large},
         "quenby-render: " + large +
             ": fs on 2000 x 2000 needs about 110 MiB, more than the 100 MiB of memory this run "
             "may use\n"},
        {{"-m", "fs", "-o", Path("b"), large}, ""},
        // A stream holds bands of rows only.
        {{"-m", "fs", "--format", "bmp", "-o", Path("c"), large}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        const Outcome run = RenderWithin("100", c.args);
        EXPECT_EQ(run.exitCode, c.error.empty() ? 0 : 1);
        EXPECT_EQ(run.err, c.error);
    }
    EXPECT_FALSE(fs::exists(m_dir / "a/large.fs.png"));
    EXPECT_TRUE(fs::exists(m_dir / "b/large.fs.png"));
    EXPECT_TRUE(fs::exists(m_dir / "c/large.fs.bmp"));
    // A PNG streams too: within a budget the whole picture and its file would not fit.
    const Outcome png = RenderWithin("70", {"-m", "fs", "-o", Path("d"), large});
    EXPECT_EQ(png.exitCode, 0);
    EXPECT_EQ(png.err, "");
    EXPECT_EQ(testing_support::ReadFile(Path("d/large.fs.png")),
              testing_support::ReadFile(Path("b/large.fs.png")));

    for (const std::string value : {"0", "12x", ""}) {
        const Outcome run = RenderWithin(value, {"-m", "2", "-o", Path("e"), large});
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err,
                  "quenby-render: QUENBY_MEMORY_MIB must be a whole number of MiB, 1 or "
                  "more, not '" +
                      value + "'\n");
    }
}

// Four renders side by side would not fit the address space; the budget lets one in at a time
// (a shared picture's render is counted at its working room, 64 MiB, beside the picture's rows),
// and the results are those of renders one after the other. One malloc arena: each thread's own
// would reserve 64 MiB of address space that no render uses.
TEST_F(RenderCliTest, TheBudgetKeepsRendersSideBySideWithinTheMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "an address-space limit does not go with the sanitizers";
#endif
    testing_support::WriteFile(Path("large.bmp"),
                               testing_support::BuildBmp(testing_support::Awkward(2000, 2000)));
    const std::vector<std::string> batch = {"--metrics", "-m", "fs,sierra,2,bayer4", "-j", "4"};
    std::vector<std::string> args = batch;
    for (const std::string& a : {std::string("-o"), Path("one"), Path("large.bmp")})
        args.push_back(a);
    ASSERT_EQ(Render(args).exitCode, 0);
    args = {"/bin/sh", "-c",
            "ulimit -v 130000 && MALLOC_ARENA_MAX=1 QUENBY_THREADS=1 QUENBY_MEMORY_MIB=100 exec "
            "\"$0\" \"$@\"",
            QUENBY_RENDER};
    args.insert(args.end(), batch.begin(), batch.end());
    for (const std::string& a : {std::string("-o"), Path("four"), Path("large.bmp")})
        args.push_back(a);
    const Outcome run = Run(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    auto one = Folder("one"), four = Folder("four");
    one.erase("metrics.tsv");  // its times differ
    four.erase("metrics.tsv");
    EXPECT_EQ(four.size(), 4u);
    EXPECT_TRUE(four == one);
}

// --resize and the EXIF orientation: the size of what comes out, the errors of the options, and
// the bytes of a resize streamed band by band against those of the held picture's.
TEST_F(RenderCliTest, ResizeAndOrientationSetTheSizeOfEveryOutput) {
    testing_support::JpegLayout layout;
    layout.app1 = testing_support::ExifApp1(6);
    testing_support::WriteFile(
        Path("portrait.jpg"), testing_support::BuildJpeg(testing_support::Awkward(40, 24), layout));
    const struct {
        std::vector<std::string> args;
        const char* input;
        std::int32_t width, height;
    } cases[] = {
        {{}, "in.bmp", 37, 23},
        {{"--resize", "16x9"}, "in.bmp", 16, 9},
        {{"--resize", "16x9", "--fill"}, "in.bmp", 16, 9},
        {{"--resize", "100X50", "--stretch"}, "in.bmp", 100, 50},
        {{}, "portrait.jpg", 24, 40},
        {{"--no-orient"}, "portrait.jpg", 40, 24},
        {{"--resize", "800x480", "--fill"}, "portrait.jpg", 800, 480},
    };
    for (const auto& c : cases) {
        for (const char* output : {"out.bmp", "out.png"}) {
            std::vector<std::string> args = c.args;
            args.insert(args.end(), {"--force", "-m", "fs", Path(c.input), Path(output)});
            const Outcome run = Render(args);
            SCOPED_TRACE(args[args.size() - 3] + " " + c.input + " to " + output);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            const auto back = testing_support::ReadPicture(testing_support::ReadFile(Path(output)));
            EXPECT_EQ(back.work.width, c.width);
            EXPECT_EQ(back.work.height, c.height);
        }
    }
    const struct {
        std::vector<std::string> args;
        std::string reason;
    } errors[] = {
        {{"--resize", "0x5"},
         "--resize takes WxH, each side a whole number from 1 to 1048576 "
         "(as 800x480), not '0x5'"},
        {{"--resize", "800"},
         "--resize takes WxH, each side a whole number from 1 to 1048576 "
         "(as 800x480), not '800'"},
        {{"--resize", "8x-5"},
         "--resize takes WxH, each side a whole number from 1 to 1048576 "
         "(as 800x480), not '8x-5'"},
        {{"--fill"}, "--fill goes with --resize only"},
        {{"--resize", "8x8", "--fit", "--stretch"}, "--fit and --stretch do not go together"},
    };
    for (const auto& e : errors) {
        std::vector<std::string> args = e.args;
        args.insert(args.end(), {"-m", "fs", Path("in.bmp"), Path("x.bmp")});
        const Outcome run = Render(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err, "quenby-render: " + e.reason +
                               "\nTry 'quenby-render --help' for more information.\n");
    }
    // A frame whose rows would pass 4 GiB is refused by its input, and nothing is written.
    const Outcome huge =
        Render({"--resize", "1048576x1048576", "-m", "fs", Path("in.bmp"), Path("huge.bmp")});
    EXPECT_EQ(huge.exitCode, 1);
    EXPECT_NE(huge.err.find(Path("in.bmp") + ": --resize claims 1048576 x 1048576 pixels"),
              std::string::npos)
        << huge.err;
    EXPECT_FALSE(fs::exists(Path("huge.bmp")));
}

TEST_F(RenderCliTest, AStreamedResizeGivesTheHeldPicturesBytesOnAnyThreadCount) {
    testing_support::WriteFile(Path("tall.bmp"),
                               testing_support::BuildBmp(testing_support::Awkward(301, 700)));
    testing_support::WriteFile(Path("tall.jpg"),
                               testing_support::BuildJpeg(testing_support::Awkward(97, 301), {}));
    const struct {
        const char* input;
        std::vector<std::string> resize;
    } cases[] = {
        {"tall.bmp", {"--resize", "80x48", "--fill"}},
        {"tall.bmp", {"--resize", "160x144", "--fit"}},
        {"tall.bmp", {"--resize", "97x1303", "--stretch"}},
        {"tall.jpg", {"--resize", "300x200", "--fit"}},
        {"tall.jpg", {"--resize", "33x900", "--fill"}},
    };
    for (const auto& c : cases)
        for (const char* method : {"16", "30", "206"}) {
            SCOPED_TRACE(std::string(c.input) + " " + c.resize[1] + " " + c.resize[2] + " -m " +
                         method);
            std::vector<std::string> args = c.resize;
            args.insert(args.end(), {"--force", "--method", method, Path(c.input)});
            std::vector<std::string> streamed = args;
            streamed.push_back(Path("out.bmp"));
            EXPECT_EQ(Render(streamed).exitCode, 0);
            const int captured =
                open(Path("captured").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            ASSERT_GE(captured, 0);
            std::vector<std::string> whole = args;
            whole.insert(whole.end(), {"--format", "bmp", "/dev/fd/1"});
            EXPECT_EQ(Render(whole, captured).exitCode, 0);
            close(captured);
            EXPECT_EQ(testing_support::ReadFile(Path("out.bmp")),
                      testing_support::ReadFile(Path("captured")));
            // And on one thread.
            Spawning one;
            one.environment = {"QUENBY_THREADS=1"};
            std::vector<std::string> single = streamed;
            single.insert(single.begin(), QUENBY_RENDER);
            single.back() = Path("one.bmp");
            EXPECT_EQ(Spawn(single, one).exitCode, 0);
            EXPECT_EQ(testing_support::ReadFile(Path("one.bmp")),
                      testing_support::ReadFile(Path("out.bmp")));
        }
}

}  // namespace

namespace {

// A PNG's colour type, bit depth and palette (red, green, blue per entry), read from its chunks.
struct PngForm {
    int colourType = -1, bitDepth = 0;
    std::vector<std::uint32_t> palette;
};
PngForm FormOf(const std::vector<std::uint8_t>& png) {
    PngForm form;
    const auto at = [&](std::size_t i) {
        return std::uint32_t{png[i]} << 24 | std::uint32_t{png[i + 1]} << 16 |
               std::uint32_t{png[i + 2]} << 8 | png[i + 3];
    };
    for (std::size_t i = 8; i + 8 <= png.size();) {
        const std::uint32_t length = at(i);
        const std::string type(png.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                               png.begin() + static_cast<std::ptrdiff_t>(i) + 8);
        const std::size_t data = i + 8;
        if (type == "IHDR") {
            form.bitDepth = png[data + 8];
            form.colourType = png[data + 9];
        } else if (type == "PLTE") {
            for (std::size_t k = 0; k + 3 <= length; k += 3)
                form.palette.push_back(std::uint32_t{png[data + k]} << 16 |
                                       std::uint32_t{png[data + k + 1]} << 8 | png[data + k + 2]);
        }
        i = data + length + 4;
    }
    return form;
}

}  // namespace

// Every way a palette run cannot start: exit 2, nothing written, the reason on one line.
TEST_F(RenderCliTest, PaletteRunsThatCannotStartSayWhy) {
    const std::string bad = "GIMP Palette\n1 2\n";
    testing_support::WriteFile(Path("bad.gpl"), std::vector<std::uint8_t>(bad.begin(), bad.end()));
    testing_support::WriteFile(Path("empty.hex"), std::vector<std::uint8_t>());
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"-m", "palette-fs"}, "FloydSteinbergPalette needs --palette"},
        {{"-m", "fs", "--palette", "bw"}, "--palette: no palette method among the methods"},
        {{"-m", "palette-nearest", "--palette", "acep7", "--device"},
         "--device: the palette acep7 has no device colours"},
        {{"-m", "palette-nearest", "--device"}, "--device goes with --palette"},
        {{"-m", "palette-fs", "--palette", Path("bad.gpl")},
         "--palette: " + Path("bad.gpl") + ": line 2: not three numbers 0..255 and a name"},
        {{"-m", "palette-fs", "--palette", Path("empty.hex")},
         "--palette: " + Path("empty.hex") + ": no colours"},
        {{"-m", "palette-fs", "--palette", Path("none")},
         "--palette: " + Path("none") + ": cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", Path("out"), Path("in.bmp")});
        const Outcome run = Render(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "quenby-render: " + c.message);
        EXPECT_FALSE(fs::exists(m_dir / "out"));
    }
}

TEST_F(RenderCliTest, ListPalettesHasALineForEachBuiltInPalette) {
    const Outcome run = Render({"--list-palettes"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(static_cast<std::size_t>(std::count(run.out.begin(), run.out.end(), '\n')),
              halftone::BuiltInPalettes().size());
    EXPECT_NE(run.out.find("\nacep7-measured\t7\t162\tacep7\t"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\nwebsafe\t216\t52\t-\t"), std::string::npos);
}

// An indexed PNG's table is the whole palette in its own order, so a pixel's value is its index:
// every entry kept though it does not occur, device colours in the measured palette's place.
// Streamed and held, the same bytes.
TEST_F(RenderCliTest, PalettePngsAreIndexedInThePalettesOrder) {
    testing_support::WriteFile(
        Path("red.bmp"), testing_support::BuildBmp(testing_support::Uniform(5, 3, {0, 0, 250})));
    const std::string mine = "ff0000\n000000\nff0000\n";  // a duplicate, kept in the table
    testing_support::WriteFile(Path("mine.hex"),
                               std::vector<std::uint8_t>(mine.begin(), mine.end()));
    const struct {
        std::vector<std::string> palette;
        int colourType, bitDepth;
        std::vector<std::uint32_t> table;
    } cases[] = {
        {{"BWR"}, 3, 2, {0x000000, 0xFFFFFF, 0xFF0000}},
        {{"acep7-measured", "--device"},
         3,
         4,
         {0x000000, 0xFFFFFF, 0x00FF00, 0x0000FF, 0xFF0000, 0xFFFF00, 0xFF8000}},
        {{Path("mine.hex")}, 3, 2, {0xFF0000, 0x000000, 0xFF0000}},
        {{"bw"}, 0, 1, {}},  // black and white as 1-bit gray: the values are the indices
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.palette[0]);
        for (const char* method : {"palette-nearest", "palette-fs"}) {
            std::vector<std::string> args{"-m", method, "--palette"};
            args.insert(args.end(), c.palette.begin(), c.palette.end());
            fs::remove(Path("a.png"));
            fs::remove(Path("b.png"));
            std::vector<std::string> streamed = args, held = args;
            streamed.insert(streamed.end(), {Path("red.bmp"), Path("a.png")});
            held.insert(held.begin(), QUENBY_RENDER);
            held.insert(held.end(), {"-", Path("b.png")});
            ASSERT_EQ(Render(streamed).exitCode, 0);
            ASSERT_EQ(Run(held, -1, Path("red.bmp")).exitCode, 0);
            const std::vector<std::uint8_t> png = testing_support::ReadFile(Path("a.png"));
            EXPECT_EQ(testing_support::ReadFile(Path("b.png")), png);
            const PngForm form = FormOf(png);
            EXPECT_EQ(form.colourType, c.colourType);
            EXPECT_EQ(form.bitDepth, c.bitDepth);
            EXPECT_EQ(form.palette, c.table);
        }
    }
    // A PBM where the palette is black and white.
    EXPECT_EQ(Render({"-m", "palette-fs", "--palette", "bw", "--format", "pbm", "-o", Path("pbm"),
                      Path("in.bmp")})
                  .exitCode,
              0);
    EXPECT_TRUE(fs::exists(m_dir / "pbm" / "in.palette-fs-bw.pbm"));
}
