// quenby-render: halftoning methods from the command line, one render or many, a contact sheet
// or a report.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "about/VersionText.h"
#include "cli/MemoryBudget.h"
#include "cli/Messages.h"
#include "cli/Options.h"
#include "cli/OutputNames.h"
#include "cli/Renders.h"
#include "cli/ToneCurves.h"
#include "halftone/BuiltInPalettes.h"
#include "image/ColourSurvey.h"
#include "image/Formats.h"
#include "image/PictureFormat.h"
#include "image/PngWriter.h"
#include "image/StoredRows.h"
#include "parallel/ThreadCount.h"
#include "parallel/ThreadPool.h"
#include "pipeline/OutputNames.h"
#include "platform/File.h"
#include "platform/ReplaceFile.h"
#include "report/HtmlReport.h"
#include "report/MetricsTable.h"
#include "sheet/ContactSheet.h"

namespace {

// Turns the command line into one action and an exit status: 0, 1 for a failure, 2 for a request
// that is refused. A render checks first for a picture its output would replace, reads standard
// input into a Run, then takes the files, sheet or report path. Each path lists its jobs, refuses
// clashing names before anything is rendered, and sends the jobs through Run::Go, whose callbacks
// print the figures in job order. Sheets and reports place an input's original directly before its
// results and find each group again by index, so outcomes must stay in job order. Finish comes
// last and turns lost standard output into a failure.
constexpr const char* kProgram = "quenby-render";

// Standard input is held whole, so it may be no longer than the largest file a picture Quenby
// reads can need: 4 GiB of 24-bit rows as 16-bit samples with alpha (8 bytes a pixel, not 3),
// rounded up. A plain Netpbm file may be longer; it must be named.
constexpr std::uint64_t kLargestPictureFile = std::uint64_t{12} << 30;

// The first failure to write standard output, from the write that failed: the stream remembers
// only that one did.
int g_outputError = 0;

// Once the stream has failed, later calls take the first branch and leave a recorded code alone,
// so the first cause is the one told. EIO stands in when errno holds nothing. The global has no
// lock of its own: callers on several threads must hold one, as MetricsPrinter::Over does.
void FlushStandardOutput() {
    if (!std::cout) {  // a write while the text went in failed, and errno tells why
        if (g_outputError == 0) g_outputError = errno != 0 ? errno : EIO;
        return;
    }
    // A stream may fail without setting errno; clearing it keeps a stale code from an earlier call
    // out of the message.
    errno = 0;
    std::cout.flush();
    if (!std::cout) g_outputError = errno != 0 ? errno : EIO;
}

// The exit status once everything is on standard output: figures or text lost on the way (a
// full disk, a closed pipe) are a failure like any other output's.
int Finish(int status) {
    // The status passed in survives only while the stream is good: after a lost write even a 2
    // becomes 1.
    FlushStandardOutput();
    if (std::cout) return status;
    std::cerr << kProgram << ": standard output: " << std::strerror(g_outputError) << '\n';
    return 1;
}

// A closed descriptor 0, 1 or 2 would be taken by the next file opened, and figures or messages
// would land inside an output: each gets /dev/null instead.
bool OpenClosedStandardDescriptors() {
    // Upwards from 0, because open gives the lowest free descriptor: with 0 open or already filled
    // and 1 closed, it returns 1, the very one wanted.
    for (int fd = 0; fd <= 2; ++fd) {
        // Only EBADF means closed; a descriptor that fails for another reason is left as it is.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened == fd) continue;
        // Landing on another number would leave the wanted descriptor closed, so the stray one is
        // given back and the start fails.
        if (opened >= 0) ::close(opened);
        return false;
    }
    return true;
}

// The options a method takes, comma-separated: "luma,strength"; "-" for none.
std::string OptionsTakenBy(const pipeline::MethodInfo& m) {
    std::string list;
    for (const pipeline::MethodOptionName& option : pipeline::kMethodOptionNames)
        if (m.Takes(option.option)) {
            if (!list.empty()) list += ',';
            list += option.name;
        }
    return list.empty() ? "-" : list;
}

// One line a built-in palette: name, colour count, spread, device palette or -, what it is.
void ListPalettes() {
    for (const halftone::BuiltInPalette& p : halftone::BuiltInPalettes())
        std::cout << p.palette.name << '\t' << p.palette.colours.size() << '\t'
                  << halftone::SpreadOf(p.palette) << '\t'
                  << (p.devicePalette.empty() ? std::string_view("-") : p.devicePalette) << '\t'
                  << p.description << '\n';
}

void ListMethods() {
    for (const pipeline::MethodInfo& m : pipeline::Methods())
        std::cout << m.code << '\t' << m.function << '\t' << m.caption << '\t' << m.name << '\t'
                  << m.description << '\t' << OptionsTakenBy(m) << '\n';
}

// A thread count of 0 marks a setting that cannot be used, with the reason in its error; it ends
// here with 2, before anything is measured.
int PrintToneCurves(const cli::Options& options) {
    const parallel::ThreadSetting threads = parallel::ThreadsFromEnvironment();
    if (threads.threads == 0) {
        std::cerr << kProgram << ": " << threads.error << '\n';
        return 2;
    }
    parallel::ThreadPool pool(threads.threads, parallel::Sharing::kYieldToLoad);
    std::cout << report::ToneTsv(cli::ToneColumns(options.methods, &pool));
    return 0;
}

int UsageError(const std::string& message) {
    std::cerr << kProgram << ": " << message << "\nTry '" << kProgram
              << " --help' for more information.\n";
    return 2;
}

// Reads standard input to its end, or to no more than limit bytes. Once its start is no picture
// Quenby reads, the rest is left unread: the reader names what it is from its start alone.
bool ReadStandardInput(std::vector<std::uint8_t>& bytes, std::uint64_t limit, std::string& error) {
    std::uint8_t buffer[1 << 16];
    while (true) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            // A signal that interrupts the read has lost no data, so the read is simply tried
            // again.
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            return false;
        }
        // Tested before the bytes are added, so the vector never holds more than limit: with a
        // limit of 100000, a first full read of 65536 is kept and a second, which would make
        // 131072, is refused.
        if (bytes.size() + static_cast<std::size_t>(n) > limit) {
            // The caller passes the smaller of the memory budget and kLargestPictureFile, so
            // equality tells which of the two bounds was met and which advice fits.
            error = limit == kLargestPictureFile
                        ? "more than " + cli::MebibytesText(limit) +
                              ", more than any picture Quenby reads needs"
                        : "more than the " + cli::MebibytesText(limit) +
                              " of memory this run may use; name the file instead, so that it "
                              "is read as it is rendered";
            return false;
        }
        // Taken before the new bytes go in, so the signature is looked at once, in the read that
        // completes it. A pipe may deliver fewer bytes than that at first, and then the test waits
        // for a later read.
        const bool told = bytes.size() >= image::kSignatureBytes;
        bytes.insert(bytes.end(), buffer, buffer + n);
        if (!told && bytes.size() >= image::kSignatureBytes &&
            image::RecogniseFormat(std::span<const std::uint8_t>(
                bytes.data(), image::kSignatureBytes)) == image::PictureFormat::kUnknown)
            return true;
    }
}

// Looks at the name itself and not through it: a symbolic link counts as existing even when its
// target is gone.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The folder, made if need be and held open: its outputs are written in it by name, and nothing
// in it leads them elsewhere.
std::shared_ptr<const platform::OutputFolder> MakeFolder(const std::string& dir,
                                                         cli::Messages& messages) {
    std::error_code error;
    // A folder that is there already is no error, and the error_code form reports failures without
    // throwing.
    std::filesystem::create_directories(dir, error);
    if (error) {
        messages.Error(dir + ": cannot make the folder: " + error.message());
        return nullptr;
    }
    const platform::OutputFolder::Opened opened = platform::OutputFolder::Open(dir);
    // A null result means the reason has been told, so callers only have to return 1.
    if (!opened.folder)
        messages.Error(dir + ": cannot open the folder: " + platform::DescribeError(opened.error));
    return opened.folder;
}

// Prints the figures' lines in the jobs' order, each as soon as those before it are over.
class MetricsPrinter {
public:
    // Every job has a place from the start, so Over can fill them in any order. The TSV header
    // goes out at once, before the first render is over; JSON lines have none.
    MetricsPrinter(bool enabled, bool json, std::size_t count)
        : m_enabled(enabled), m_json(json), m_over(count, false), m_lines(count) {
        if (m_enabled && !m_json) {
            std::cout << report::TsvHeader();
            FlushStandardOutput();
        }
    }

    // Called from the threads that ran the renders. If job 2 of three ends first, its line waits;
    // job 0 then prints its own, and job 1 prints 1 and 2 together. Every job must be reported,
    // whatever became of it, or the lines after it would never come out.
    void Over(std::size_t index, const cli::RenderOutcome& outcome, bool counts) {
        std::lock_guard lock(m_mutex);
        // Needs the lock even for different indices, since vector<bool> packs its flags into
        // shared words.
        m_over[index] = true;
        if (outcome.done && counts)
            m_lines[index] =
                m_json ? report::JsonLine(outcome.record) : report::TsvLine(outcome.record);
        // A failed, skipped or uncounted job has an empty line here: it prints nothing, yet lets
        // the jobs after it pass.
        while (m_next < m_over.size() && m_over[m_next]) {
            if (m_enabled) std::cout << m_lines[m_next];
            ++m_next;
        }
        // Flushed under the lock, which also guards the error FlushStandardOutput records.
        if (m_enabled) FlushStandardOutput();
    }

private:
    std::mutex m_mutex;
    const bool m_enabled, m_json;
    std::vector<bool> m_over;
    std::vector<std::string> m_lines;
    std::size_t m_next = 0;
};

// What one run shares among its renders. It keeps a reference to the options, so they must outlive
// it, and RunRenders works on its inputs, messages and memory gate directly.
struct Run {
    const cli::Options& options;
    int threads;
    parallel::Sharing sharing;
    cli::Messages messages;
    // Made at its full length in the constructor and filled in place by RenderAll: an Input holds
    // an atomic and a once_flag, so it can be neither copied nor moved, and the vector cannot
    // grow.
    std::vector<cli::Input> inputs;
    cli::MemoryGate memory;

    Run(const cli::Options& o, const parallel::ThreadSetting& t, std::uint64_t budget)
        : options(o),
          threads(t.threads),
          // A count the user gave is taken as it is; the machine's own gives way to other work.
          sharing(t.given ? parallel::Sharing::kExact : parallel::Sharing::kYieldToLoad),
          inputs(o.inputs.size()),
          memory(budget) {}

    // The part of the settings the modes have in common; each caller then adds its own folder or
    // crop.
    cli::RunSettings Settings(bool figures) {
        cli::RunSettings settings;
        settings.gray = options.gray;
        settings.figures = figures;
        settings.noClobber = options.noClobber;
        // With no job count, there are as many slots as threads: 8 threads give 8 slots, while a
        // count of 2 gives 2 slots among the same 8 threads.
        settings.slots = options.jobs > 0 ? options.jobs : threads;
        settings.threads = threads;
        settings.sharing = sharing;
        // A pointer into this Run, so the settings must not be used after it is gone.
        settings.memory = &memory;
        settings.resize = options.resize;
        settings.keepOrientation = options.noOrient;
        return settings;
    }

    std::vector<cli::RenderOutcome> Go(const std::vector<cli::RenderJob>& jobs,
                                       const cli::RunSettings& settings, MetricsPrinter& printer) {
        std::mutex doneMutex;
        std::size_t done = 0;
        auto outcomes = cli::RunRenders(inputs, jobs, settings, messages,
                                        [&](std::size_t i, const cli::RenderOutcome& outcome) {
                                            // A job without a method is the original, which has no
                                            // figures to print; it is still reported, to keep the
                                            // printer moving.
                                            printer.Over(i, outcome, jobs[i].method.has_value());
                                            // Counting and telling happen under one lock, so the
                                            // progress shown never goes backwards when two renders
                                            // end together.
                                            std::lock_guard lock(doneMutex);
                                            messages.Progress(++done, jobs.size());
                                        });
        messages.Finish();
        return outcomes;
    }
};

// An output kept by --no-clobber is no failure; any other job that is not done makes the status 1.
int Status(const std::vector<cli::RenderOutcome>& outcomes) {
    for (const cli::RenderOutcome& o : outcomes)
        if (!o.done && !o.skipped) return 1;
    return 0;
}

int RenderFiles(Run& run) {
    const cli::Options& options = run.options;
    const image::OutputFormat format = options.format.value_or(image::kDefaultOutputFormat);
    std::vector<cli::RenderJob> jobs;
    std::set<std::string> outputs;
    for (std::size_t i = 0; i < options.inputs.size(); ++i)
        for (const cli::MethodChoice& choice : options.methods) {
            cli::RenderJob job{i, choice, {}, format};
            job.output = options.output ? *options.output
                                        : cli::InFolder(options.outputDir,
                                                        pipeline::OutputStem(options.inputs[i]) +
                                                            "." + cli::ChoiceName(choice) + "." +
                                                            std::string(image::FormatName(format)));
            // Compares the names as text, before any render starts: two inputs with the same stem,
            // run through the same method into one folder, would otherwise overwrite each other.
            if (!outputs.insert(job.output).second)
                return UsageError(job.output + ": two renders would write it");
            jobs.push_back(std::move(job));
        }
    // Asked before MakeFolder, so a refused run leaves no new folder behind.
    if (const std::string refusal = cli::OutputsThatAreInputs(run.inputs, jobs); !refusal.empty())
        return UsageError(refusal);
    std::shared_ptr<const platform::OutputFolder> folder;
    if (!options.outputDir.empty() && !(folder = MakeFolder(options.outputDir, run.messages)))
        return 1;

    // Built after the last refusal, since its constructor may already print the header.
    MetricsPrinter printer(options.metrics, options.json, jobs.size());
    cli::RunSettings settings = run.Settings(options.metrics);
    // An output named by the user need not lie in the folder, so those renders are left to write
    // by path.
    if (!options.output) settings.folder = folder;
    const auto outcomes = run.Go(jobs, settings, printer);
    int status = Status(outcomes);

    // The folder is held open here, since a non-empty outputDir got past MakeFolder. The file is
    // TSV even when --json shaped the printed lines, and it follows job order with the unfinished
    // jobs left out.
    if (options.metrics && !options.outputDir.empty()) {
        const std::string path = cli::InFolder(options.outputDir, "metrics.tsv");
        std::string tsv = report::TsvHeader();
        for (const cli::RenderOutcome& o : outcomes)
            if (o.done) tsv += report::TsvLine(o.record);
        if (!(options.noClobber && Exists(path))) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(tsv.data());
            // The path serves the check and the message; the write itself goes by name into the
            // folder held open.
            if (const int error =
                    platform::WriteFileReplacing({folder, "metrics.tsv"}, {{bytes, tsv.size()}})) {
                run.messages.Error(path + ": " + platform::DescribeError(error));
                status = 1;
            }
        }
    }
    return status;
}

// The sheet's work image (top-down) as PNG.
std::optional<std::string> WriteSheet(const sheet::Sheet& sheet, const std::string& output,
                                      parallel::ThreadPool* pool) {
    // Three bytes a pixel with no padding between rows. StoredRows takes the bottom row first, so
    // work row y goes to height - 1 - y: in a sheet 3 rows high, row 0 lands in row 2 and row 1
    // stays.
    const std::size_t rowBytes = static_cast<std::size_t>(sheet.width) * 3;
    std::vector<std::uint8_t> stored(sheet.work.size());
    for (std::int32_t y = 0; y < sheet.height; ++y)
        std::memcpy(stored.data() + rowBytes * (sheet.height - 1 - y),
                    sheet.work.data() + rowBytes * y, rowBytes);
    const image::StoredRows rows{sheet.width, sheet.height, rowBytes, stored.data()};
    const image::EncodedFile file = image::EncodePng(rows, image::SurveyColours(rows, pool), pool);
    const std::string label = output == "-" ? "standard output" : output;
    // A refusal means there is no file to write, so it is returned before the output is touched.
    // An empty optional is success.
    if (!file.refusal.empty()) return label + ": " + file.refusal;
    if (const int error =
            platform::WriteFileReplacing(output == "-" ? "/dev/stdout" : output, {file.bytes}))
        return label + ": " + platform::DescribeError(error);
    return std::nullopt;
}

// With several inputs, a sheet's name is made from an input's: it may name another input, which
// its sheet would then replace.
std::string SheetThatIsAnInput(const cli::Options& options) {
    if (options.inputs.size() < 2) return {};
    for (std::size_t k = 0; k < options.inputs.size(); ++k) {
        const std::string& path = options.sheetPaths[k];
        struct stat sheet {};
        // A sheet not there yet cannot be an input. Links are followed here, so a sheet path that
        // links to an input is caught as well.
        if (::stat(path.c_str(), &sheet) != 0) continue;
        for (const std::string& input : options.inputs) {
            struct stat st {};
            // Device and inode together identify a file, so two spellings of one path still match.
            if (input != "-" && ::stat(input.c_str(), &st) == 0 && st.st_dev == sheet.st_dev &&
                st.st_ino == sheet.st_ino)
                return path + ", the sheet of " + options.inputs[k] + ", is the input " + input +
                       ", which it would replace: name the sheets elsewhere";
        }
    }
    return {};
}

// One input's sheet from its outcomes: the original first, then every result. Returns the exit
// status it adds.
int ComposeOneSheet(Run& run, const std::vector<cli::RenderJob>& jobs,
                    const std::vector<cli::RenderOutcome>& outcomes, std::size_t first,
                    std::size_t end, const std::vector<std::optional<quality::ToneResponse>>& tone,
                    const std::string& path, parallel::ThreadPool& pool) {
    // Works on the jobs from first up to, not including, end: one input's group, with its original
    // at first.
    const cli::Options& options = run.options;
    // Without the original there is neither a size to place the crop by nor a picture to compare
    // with, so no sheet is made.
    if (!outcomes[first].done) return 1;  // its failure is told
    const sheet::Rect crop =
        options.crop.value_or(sheet::DefaultCrop(outcomes[first].width, outcomes[first].height));
    std::vector<sheet::SheetEntry> entries;
    for (std::size_t i = first; i < end; ++i) {
        // A method that failed is left out and the sheet is made from the others; Status has
        // already counted the failure.
        if (!outcomes[i].done) continue;
        sheet::SheetEntry entry;
        // Borrowed from the outcome, not copied: the outcomes must stay alive and unchanged until
        // ComposeSheet returns.
        entry.work = outcomes[i].crop.data();
        if (jobs[i].method) {
            entry.caption = cli::ChoiceCaption(*jobs[i].method);
            entry.valuesPerChannel = outcomes[i].record.valuesPerChannel;
            entry.figures = outcomes[i].record.figures;
            // The tone list has no entry for the original, hence the 1: with first at 4 and three
            // methods, jobs 5, 6 and 7 take tones 0, 1 and 2.
            if (options.sheetTone) entry.tone = tone[i - first - 1];
        } else {
            entry.caption = options.gray ? "Original, gray" : "Original";
        }
        entries.push_back(std::move(entry));
    }
    sheet::SheetOptions sheetOptions;
    // The entries are already cut to the crop, so the rectangle restarts at 0, 0: a 64 by 48 crop
    // taken at 100, 40 is passed as 0, 0, 64, 48.
    sheetOptions.crop = sheet::Rect{0, 0, crop.width, crop.height};
    sheetOptions.zoom = options.zoom;
    const sheet::SheetResult composed =
        sheet::ComposeSheet(crop.width, crop.height, entries, sheetOptions);
    if (!composed.error.empty()) {
        run.messages.Error(path + ": " + composed.error);
        return 1;
    }
    if (const auto error = WriteSheet(composed.sheet, path, &pool)) {
        run.messages.Error(*error);
        return 1;
    }
    return 0;
}

int RenderSheet(Run& run) {
    const cli::Options& options = run.options;
    if (const std::string refusal = SheetThatIsAnInput(options); !refusal.empty())
        return UsageError(refusal);
    // Per input its original, then its results; an input whose sheet --no-clobber keeps has none.
    std::vector<cli::RenderJob> jobs;
    // The two lists run in step: firsts[n] is where the group of input sheeted[n] begins. With two
    // methods and three inputs, the second one's sheet being kept, sheeted is 0, 2 and firsts is
    // 0, 3 among six jobs.
    std::vector<std::size_t> firsts;
    std::vector<std::size_t> sheeted;
    for (std::size_t k = 0; k < options.inputs.size(); ++k) {
        const std::string& path = options.sheetPaths[k];
        // Decided before rendering, so no work goes into a sheet that would be thrown away.
        if (options.noClobber && path != "-" && Exists(path)) continue;
        sheeted.push_back(k);
        firsts.push_back(jobs.size());
        // The empty output means the render writes no file; its crop, kept in the outcome, is what
        // the sheet uses.
        jobs.push_back({k, std::nullopt, {}, image::OutputFormat::kPng});
        for (const cli::MethodChoice& choice : options.methods)
            jobs.push_back({k, choice, {}, image::OutputFormat::kPng});
    }
    // Every sheet was there already, which is success.
    if (jobs.empty()) return 0;
    // Figures are measured even without --metrics, because the sheet's entries carry them; that
    // option only decides whether they are printed.
    cli::RunSettings settings = run.Settings(true);
    settings.keepCrop = true;
    settings.crop = options.crop;
    MetricsPrinter printer(options.metrics, options.json, jobs.size());
    const auto outcomes = run.Go(jobs, settings, printer);
    int status = Status(outcomes);

    // Made once the renders are over, so its threads do not compete with theirs.
    parallel::ThreadPool pool(run.threads, run.sharing);
    // A method's tone response does not depend on the picture: measured once for every sheet.
    std::vector<std::optional<quality::ToneResponse>> tone;
    // A method that could not be measured still adds an empty entry; dropping it would shift the
    // tones of the methods after it.
    if (options.sheetTone)
        for (const cli::MethodChoice& choice : options.methods)
            tone.push_back(
                quality::MeasureToneResponse(choice.method->code, choice.levelCount, &pool));
    for (std::size_t n = 0; n < sheeted.size(); ++n) {
        // A group ends where the next begins, and the last one at the end of the jobs.
        const std::size_t end = n + 1 < firsts.size() ? firsts[n + 1] : jobs.size();
        // The larger status wins, so a sheet that succeeds cannot hide an earlier failure.
        status = std::max(status, ComposeOneSheet(run, jobs, outcomes, firsts[n], end, tone,
                                                  options.sheetPaths[sheeted[n]], pool));
    }
    return status;
}

int RenderReport(Run& run) {
    const cli::Options& options = run.options;
    const std::string& dir = options.reportDir;
    // Per input its original, then its results: STEM.original.png, STEM.NAME.png.
    std::vector<cli::RenderJob> jobs;
    std::vector<std::size_t> firsts;
    // Holds originals and results alike, so a result whose name equals some input's original is
    // refused too.
    std::set<std::string> names;
    for (std::size_t i = 0; i < options.inputs.size(); ++i) {
        const std::string stem = pipeline::OutputStem(options.inputs[i]);
        firsts.push_back(jobs.size());
        jobs.push_back({i, std::nullopt, stem + ".original.png", image::OutputFormat::kPng});
        if (!names.insert(jobs.back().output).second)
            return UsageError(jobs.back().output + ": two renders would write it");
        for (const cli::MethodChoice& choice : options.methods) {
            const std::string name = stem + "." + cli::ChoiceName(choice) + ".png";
            if (!names.insert(name).second)
                return UsageError(name + ": two renders would write it");
            jobs.push_back({i, choice, name, image::OutputFormat::kPng});
        }
    }
    // The jobs write into the folder; the page names the files relative to it.
    std::vector<cli::RenderJob> placed = jobs;
    // Only the outputs change, not the order, so an index into placed or its outcomes also fits
    // jobs.
    for (cli::RenderJob& job : placed) job.output = cli::InFolder(dir, job.output);
    if (const std::string refusal = cli::OutputsThatAreInputs(run.inputs, placed); !refusal.empty())
        return UsageError(refusal);
    const std::shared_ptr<const platform::OutputFolder> folder = MakeFolder(dir, run.messages);
    if (!folder) return 1;

    MetricsPrinter printer(options.metrics, options.json, jobs.size());
    cli::RunSettings settings = run.Settings(true);
    settings.folder = folder;
    const auto outcomes = run.Go(placed, settings, printer);
    int status = Status(outcomes);

    std::vector<report::ReportSection> sections;
    for (std::size_t k = 0; k < firsts.size(); ++k) {
        const std::size_t first = firsts[k];
        const std::size_t end = k + 1 < firsts.size() ? firsts[k + 1] : jobs.size();
        // A section is built around its original, so without it the input's results stay off the
        // page too, even those that were written.
        if (!outcomes[first].done) continue;  // its failure is told
        report::ReportSection section;
        section.original.input = options.inputs[k];
        section.original.file = jobs[first].output;
        section.original.bytes = outcomes[first].record.bytes;
        section.original.width = outcomes[first].width;
        section.original.height = outcomes[first].height;
        for (std::size_t i = first + 1; i < end; ++i) {
            if (!outcomes[i].done) continue;
            report::ReportEntry entry;
            entry.record = outcomes[i].record;
            entry.caption = cli::ChoiceCaption(*jobs[i].method);
            entry.file = jobs[i].output;
            section.entries.push_back(std::move(entry));
        }
        sections.push_back(std::move(section));
    }
    // With no original finished there is nothing to show, and no page is written.
    if (sections.empty()) return 1;
    parallel::ThreadPool pool(run.threads, run.sharing);
    // The curves belong to the methods and not to a picture, so one set serves every section.
    const std::vector<report::ToneColumn> tone = cli::ToneColumns(options.methods, &pool);
    if (const std::string error = report::WriteReport(folder, sections, tone); !error.empty()) {
        run.messages.Error(error);  // "FILE: reason"
        return 1;
    }
    return status;
}

// The single-render form takes its output from the argument count alone, so `-m fs ./*.png` in a
// folder of two pictures would replace the second: a picture there is kept unless --force. An
// OUTPUT named by -o is meant, and replaced as a folder's outputs are.
std::string PictureInTheWay(const cli::Options& options) {
    // The check concerns only an OUTPUT taken from its position. With --no-clobber the file is
    // kept anyway, so there is nothing to warn of.
    if (!options.output || options.outputNamed || *options.output == "-" || options.force ||
        options.noClobber)
        return {};
    const platform::OpenResult opened = platform::OpenForReading(*options.output);
    // A file that is missing or cannot be read is not known to be a picture, and does not stop the
    // run.
    if (!opened.file) return {};
    std::uint8_t start[image::kSignatureBytes];
    const platform::ReadResult got = opened.file->Read(start, sizeof start);
    // A file shorter than the signature counts as no picture: the bytes not read are never looked
    // at.
    if (got.error != 0 || got.count != sizeof start ||
        image::RecogniseFormat(start) == image::PictureFormat::kUnknown)
        return {};
    const std::string& input = options.inputs[0];
    return *options.output + " is a picture already, and would be replaced by the render of " +
           input + " (to render both: " + kProgram + " -m " + cli::ChoiceName(options.methods[0]) +
           " -o DIR " + input + " " + *options.output + "; to replace it: --force)";
}

int RenderAll(const cli::Options& options, const parallel::ThreadSetting& threads,
              std::uint64_t budget) {
    // Comes before standard input is read, so a refusal does not first wait for a long pipe to
    // end.
    if (const std::string refusal = PictureInTheWay(options); !refusal.empty())
        return UsageError(refusal);
    Run run(options, threads, budget);
    for (std::size_t i = 0; i < options.inputs.size(); ++i) {
        run.inputs[i].name = options.inputs[i];
        if (options.inputs[i] != "-") continue;
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!ReadStandardInput(bytes, std::min(budget, kLargestPictureFile), error)) {
            run.messages.Error("standard input: " + error);
            return 1;
        }
        // Moved rather than copied, since a second copy could double what a large picture takes.
        run.inputs[i].bytes = std::move(bytes);
    }
    switch (options.mode) {
        case cli::Mode::kFiles:
            return RenderFiles(run);
        case cli::Mode::kSheet:
            return RenderSheet(run);
        case cli::Mode::kReport:
            return RenderReport(run);
    }
    return 1;
}

int Main(int argc, char** argv) {
    const cli::ParseResult parsed =
        cli::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.options) return UsageError(parsed.error);
    switch (parsed.options->action) {
        case cli::Action::kHelp:
            std::cout << cli::UsageText();
            return Finish(0);
        case cli::Action::kVersion:
            std::cout << about::VersionText(kProgram);
            return Finish(0);
        case cli::Action::kListPalettes:
            ListPalettes();
            return Finish(0);
        case cli::Action::kListMethods:
            ListMethods();
            return Finish(0);
        case cli::Action::kToneCurve:
            return Finish(PrintToneCurves(*parsed.options));
        case cli::Action::kRender: {
            const parallel::ThreadSetting threads = parallel::ThreadsFromEnvironment();
            if (threads.threads == 0) {
                std::cerr << kProgram << ": " << threads.error << '\n';
                return 2;
            }
            const cli::BudgetSetting budget = cli::MemoryBudgetFor(parsed.options->memoryMiB);
            if (budget.bytes == 0) {
                std::cerr << kProgram << ": " << budget.error << '\n';
                return 2;
            }
            // Set before RenderAll, so that every file the run writes falls under it.
            if (parsed.options->noSync) platform::SetDurability(platform::Durability::kUnsynced);
            return Finish(RenderAll(*parsed.options, threads, budget.bytes));
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come first, before anything here can open a file and be given one of the three numbers.
    if (!OpenClosedStandardDescriptors()) {
        std::fputs("quenby-render: /dev/null: cannot open it for a closed standard descriptor\n",
                   stderr);
        return 1;
    }
    // Has to precede all use of the streams, as the effect of a later call is left to the
    // implementation.
    std::ios::sync_with_stdio(false);
    // By default a write to a closed pipe ends the process with a signal. Taken as an error
    // instead, it reaches Finish, which can name it and return 1.
    if (const int error = platform::TakeWriteSignalsAsErrors(); error != 0) {
        std::cerr << kProgram << ": " << platform::DescribeError(error) << '\n';
        return 1;
    }
    try {
        return Main(argc, argv);
    } catch (const std::bad_alloc&) {
        // A fixed text through stdio, so that telling of the shortage needs no string built in
        // memory that has run out.
        std::fputs("quenby-render: not enough memory\n", stderr);
        return 1;
    }
}
