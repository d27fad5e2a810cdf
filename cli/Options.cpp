// Parsing is strict: every argument is either understood or a usage error, told in one line.
#include "cli/Options.h"

#include <getopt.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <map>
#include <memory>

#include "cli/OutputNames.h"
#include "halftone/Halftone.h"
#include "halftone/MethodOptions.h"
#include "image/Formats.h"
#include "parallel/ThreadCount.h"
#include "pipeline/OutputNames.h"
#include "pipeline/PaletteChoice.h"

namespace cli {
namespace {

// Long options without a short form.
enum : int {
    // The numbering starts at 256 because a short option's value is its letter: both kinds meet in
    // the one switch of ParseOptions, and OptionName takes a value below 256 for a letter it can
    // print. A constant below 256 could clash with a letter there.
    kFormat = 256,
    kListMethods,
    kListPalettes,
    kPalette,
    kDevice,
    kMetrics,
    kJson,
    kSheet,
    kCrop,
    kZoom,
    kReport,
    kNoSync,
    kForce,
    kToneCurve,
    kSheetTone,
    kMemory,
    kResize,
    kFit,
    kFill,
    kStretch,
    kNoOrient,
    kStrength,
    kLuma,
    kLinear,
    kSerpentine,
};

// The null third field makes getopt_long return the value in the fourth, so --method and -m both
// arrive as 'm' and share a case. The entry of zeros ends the table for getopt_long and must stay
// last; the loops over the table in this file meet it too and skip it by its null name.
constexpr option kLongOptions[] = {
    {"method", required_argument, nullptr, 'm'},
    {"levels", required_argument, nullptr, 'l'},
    {"gray", no_argument, nullptr, 'g'},
    {"output-dir", required_argument, nullptr, 'o'},
    {"jobs", required_argument, nullptr, 'j'},
    {"memory", required_argument, nullptr, kMemory},
    {"no-clobber", no_argument, nullptr, 'n'},
    {"no-sync", no_argument, nullptr, kNoSync},
    {"force", no_argument, nullptr, kForce},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"format", required_argument, nullptr, kFormat},
    {"list-methods", no_argument, nullptr, kListMethods},
    {"list-palettes", no_argument, nullptr, kListPalettes},
    {"palette", required_argument, nullptr, kPalette},
    {"device", no_argument, nullptr, kDevice},
    {"metrics", no_argument, nullptr, kMetrics},
    {"json", no_argument, nullptr, kJson},
    {"sheet", required_argument, nullptr, kSheet},
    {"crop", required_argument, nullptr, kCrop},
    {"zoom", required_argument, nullptr, kZoom},
    {"report", required_argument, nullptr, kReport},
    {"tone-curve", no_argument, nullptr, kToneCurve},
    {"sheet-tone", no_argument, nullptr, kSheetTone},
    {"resize", required_argument, nullptr, kResize},
    {"fit", no_argument, nullptr, kFit},
    {"fill", no_argument, nullptr, kFill},
    {"stretch", no_argument, nullptr, kStretch},
    {"no-orient", no_argument, nullptr, kNoOrient},
    {"strength", required_argument, nullptr, kStrength},
    {"luma", no_argument, nullptr, kLuma},
    {"linear", no_argument, nullptr, kLinear},
    {"serpentine", no_argument, nullptr, kSerpentine},
    {nullptr, 0, nullptr, 0},
};
// The leading colon makes getopt_long return ':' for an option whose value is missing, apart from
// the '?' of an unknown one, so that the two get different messages. A colon after a letter means
// that it takes a value. A new short option needs its letter here and a case in ParseOptions.
constexpr const char* kShortOptions = ":m:l:go:j:nhV";

// The whole text must be the number: "12x" stops before the end and gives nothing, as do " 12" and
// "+12", since from_chars skips no space and takes no plus sign. A number too large for long long
// comes back as an error and so gives nothing too. "-5" does parse, so callers check the lower
// bound as well.
std::optional<long long> ParseInteger(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

// The largest side --resize takes: a frame of it by it still fits the 4 GiB of rows a picture may
// hold only when thin, which the resize itself checks.
constexpr long long kMaxFrameSide = 1 << 20;

// "WxH" with both sides in 1..kMaxFrameSide; the fit is left to the caller.
std::optional<resize::Frame> ParseFrame(const std::string& text) {
    // The text is split at the first x, and ParseInteger refuses whatever is left over: "800x480"
    // gives 800 and 480, "800x480x2" leaves "480x2" for the height and fails, and "x480" fails on
    // its empty width.
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return std::nullopt;
    const auto width = ParseInteger(text.substr(0, x));
    const auto height = ParseInteger(text.substr(x + 1));
    // The sides are compared as long long, before they are narrowed. The upper bound, 1048576,
    // fits in 32 bits, so the casts below cannot change a value that has passed.
    if (!width || !height || *width < 1 || *height < 1 || *width > kMaxFrameSide ||
        *height > kMaxFrameSide)
        return std::nullopt;
    return resize::Frame{static_cast<std::int32_t>(*width), static_cast<std::int32_t>(*height)};
}

// A failed parse carries no options, just the message; the successful returns of ParseOptions are
// the reverse, options with an empty message. Whatever was gathered in the local Options before
// the error is dropped.
ParseResult Error(std::string message) {
    return {std::nullopt, std::move(message)};
}

// The accepted level counts: the smallest, between, the largest.
std::string LevelRange(const char* between) {
    return std::to_string(halftone::kMinLevelCount) + between +
           std::to_string(halftone::kMaxLevelCount);
}

// "--method" or "-m", as the user wrote the option.
std::string OptionName(int val, const std::string& written) {
    // The value alone cannot tell -m from --method, since both are 'm', so the written text
    // decides. For a long option the name comes from the table, not from what was typed: a
    // shortened "--meth" is reported as "--method". In "-gm" with its value missing the value is
    // 'm', and the message names "-m" rather than the whole cluster.
    const bool wasLong = written.rfind("--", 0) == 0;
    if (!wasLong && val < 256) return std::string("-") + static_cast<char>(val);
    for (const option& o : kLongOptions)
        if (o.name != nullptr && o.val == val) return std::string("--") + o.name;
    return written;
}

// getopt_long reports an unknown long option, an ambiguous one and one given a value it does
// not take alike; the text of the argument tells them apart.
std::string LongOptionError(const std::string& arg) {
    // Cuts off the dashes and any value: in "--gray=1" the '=' is at 6, so 4 characters are taken
    // from position 2, "gray". With no '=' find returns npos, and npos - 2 is still longer than
    // any argument, so the rest is taken. The argument must have at least two characters, or
    // substr throws.
    const std::string name = arg.substr(2, arg.find('=') - 2);
    std::string matches;
    int count = 0;
    for (const option& o : kLongOptions) {
        if (o.name == nullptr) continue;
        const std::string full = o.name;
        // getopt_long accepts an exact name unless something is wrong with its value, so an exact
        // match here means that a value was given where none is taken. It returns at once, before
        // longer names that start the same way could be counted as matches.
        if (full == name) return "option --" + full + " takes no value";
        // Counts the options that the typed name could be short for and lists them with their
        // dashes. "--list" collects --list-methods and --list-palettes, a count of 2, and is
        // reported as ambiguous with both names.
        if (full.rfind(name, 0) == 0) {
            matches += (count++ == 0 ? "" : ", ") + ("--" + full);
        }
    }
    if (count > 1) return "ambiguous option: --" + name + " (" + matches + ")";
    // A shortened name with a single match would have been accepted had it stood alone, so the
    // complaint must be about its value: "--lum=1" matches just --luma and is told that --luma
    // takes no value.
    if (count == 1) return "option " + matches + " takes no value";
    return "unknown option: " + arg;
}

// -o names a folder when it is one or ends in / (no extension then), and otherwise the one
// output's file when its extension is a picture format's.
bool NamesAFile(const std::string& path) {
    struct stat st {};
    // The extension is tested first, so the disk is asked only about names that could be a
    // picture. A failing stat counts as "not a folder", which lets a file that does not exist yet
    // be named. stat follows links, so a link to a folder is a folder here.
    return image::FormatOfPath(path) && !(::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

// Gives the palette methods their palette, or says why the run cannot start.
std::string AttachPalette(const std::optional<std::string>& paletteText, bool device,
                          std::vector<MethodChoice>& methods) {
    const auto needs = [](const MethodChoice& m) { return m.method->NeedsPalette(); };
    const auto first = std::find_if(methods.begin(), methods.end(), needs);
    if (!paletteText) {
        // Returning on an empty list keeps the next statement from dereferencing methods.begin()
        // when there is nothing there.
        if (methods.empty()) return {};
        // One method is put to PaletteRefusal for the whole list. A palette method comes first, as
        // the one that a missing palette concerns; without one, the first method stands in, so
        // that --device is still judged when no palette was given. An empty answer means that the
        // run may start.
        return pipeline::PaletteRefusal(*(first != methods.end() ? first : methods.begin())->method,
                                        nullptr, device);
    }
    // A palette that no method would use is an error instead of being ignored, and it is found
    // before the palette is read. The list that "all" stands for was built with the palette
    // methods when --palette was given.
    if (first == methods.end()) return "--palette: no palette method among the methods";
    std::shared_ptr<const halftone::Palette> palette;
    if (std::string refusal = pipeline::ReadPalette(*paletteText, palette); !refusal.empty())
        return refusal;
    // The device check needs the palette's contents, so it follows the reading, and it precedes
    // the loop so that a refused palette is not handed to any method.
    if (device) {
        if (std::string refusal = pipeline::DeviceRefusal(*palette); !refusal.empty())
            return refusal;
    }
    for (MethodChoice& m : methods)
        if (needs(m)) {
            // The palette methods share one Palette through the pointer, which keeps it alive as
            // long as any choice holds it. It is const, so no render can change it through this
            // pointer for another. The other choices keep their null palette and false device.
            m.palette = palette;
            m.device = device;
        }
    return {};
}

// Each input's sheet: --sheet's file for one input; for several, one each, named as the results
// are, so that no two land on one file.
std::string NameSheets(Options& options) {
    // A reference into options, so sheetPath must not change while this function runs.
    // ParseOptions calls it once inputs is filled, and has by then refused an empty --sheet, which
    // the call of back() below relies on.
    const std::string& sheet = options.sheetPath;
    if (options.inputs.size() == 1) {
        // With a single input the path is taken exactly as written, "-" for standard output
        // included, and without looking whether it is a folder.
        options.sheetPaths = {sheet};
        return {};
    }
    const std::string several = " takes one INPUT, not " + std::to_string(options.inputs.size());
    if (sheet == "-") return "--sheet -" + several + ": one sheet goes to standard output";
    struct stat st {};
    // A trailing slash marks a folder even when it does not exist yet; without one, the disk
    // decides. The message builds its example from the first input, so the user sees a file name
    // that would work and what it would turn into.
    if (sheet.back() == '/' || (::stat(sheet.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
        return "--sheet " + sheet + " is a folder; with several INPUTs name a file such as " +
               InFolder(sheet, "sheet.png") + " (then " +
               InFolder(sheet, pipeline::OutputStem(options.inputs[0]) + ".sheet.png") + ", …)";
    // Maps each sheet path to the index of the input that took it first. emplace leaves an
    // existing entry alone, so on a clash it still gives the earlier input and the message can
    // name both. With --sheet out/s.png, x/a.jpg takes out/a.s.png, and y/a.png asks for the same
    // path and is refused.
    std::map<std::string, std::size_t> named;
    for (std::size_t i = 0; i < options.inputs.size(); ++i) {
        const std::string path = SheetOfInput(sheet, options.inputs[i]);
        if (const auto [at, added] = named.emplace(path, i); !added)
            return path + ": the sheets of " + options.inputs[at->second] + " and " +
                   options.inputs[i] + " would both be written there; give the inputs names " +
                   "that differ once their folders and extensions are taken away";
        options.sheetPaths.push_back(path);
    }
    return {};
}

}  // namespace

// The level range and the format names are put in from the code that defines them. Other limits
// and defaults are plain text, such as 1..256 for the jobs, 1..64 for the zoom and the 6 levels of
// "all", and have to be edited here when the constants behind them change.
std::string UsageText() {
    return "Usage: quenby-render [OPTION]... -m LIST [-o DIR] INPUT...\n"
           "  or:  quenby-render [OPTION]... -m METHOD INPUT OUTPUT\n"
           "  or:  quenby-render [OPTION]... -m METHOD -o OUTPUT INPUT\n"
           "  or:  quenby-render [OPTION]... --sheet SHEET [-m LIST] INPUT...\n"
           "  or:  quenby-render --report DIR [-m LIST] INPUT...\n"
           "  or:  quenby-render --tone-curve [-m LIST] [--levels N]\n"
           "  or:  quenby-render --list-methods | --list-palettes | --help | --version\n"
           "\n"
           "Runs halftoning methods on pictures (" +
           image::ReadableFormatNames() +
           ", known by their\n"
           "content). Each result is written as DIR/STEM.NAME.EXT: STEM the input's name\n"
           "without its folder and extension (stdin for -), NAME the method's short name,\n"
           "EXT the format's (png unless --format says otherwise). One output may go without\n"
           "-o, into the current folder. With exactly one method, no -o and two arguments,\n"
           "the second is the OUTPUT file itself, its format told by its extension: .bmp\n"
           "(24-bit), .png (1-bit gray, a palette or RGB, the fewest bits that hold it\n"
           "exactly), .pbm (black and white only), .pgm (gray only) or .ppm; - is standard\n"
           "output (PNG unless --format). An INPUT of - is standard input.\n"
           "\n"
           "  -m, --method LIST   methods, comma-separated: codes (16), function names\n"
           "                      (OrderedMono16x16), short names (bayer16, fs-rgb-9bit), a\n"
           "                      level-count method with its count (fs-rgb-n-6), or all;\n"
           "                      letters in any case; --list-methods shows them. Default\n"
           "                      for --sheet and --report: all\n"
           "  -l, --levels N      level count " +
           LevelRange("..") +
           " of the level-count methods (100, 164,\n"
           "                      200, 300, 400-900); required when one is named without\n"
           "                      -N; all uses 6 when it is not given (7 levels per channel)\n"
           "  -g, --gray          turn the picture gray before the methods\n"
           "      --resize WxH    bring every picture to W x H pixels first, by the mean of\n"
           "                      the area each pixel covers; with --fit (the default: the\n"
           "                      whole picture, centred on white), --fill (the frame\n"
           "                      covered, the picture's centre kept) or --stretch\n"
           "      --no-orient     keep a JPEG's or PNG's rows as stored rather than turn\n"
           "                      them as its EXIF orientation says\n"
           "      --luma          the black-and-white methods take the luma gray\n"
           "                      (77 R + 150 G + 29 B + 128) / 256, not the mean\n"
           "      --linear        the error-conserving diffusion methods and the palette\n"
           "                      nearest colour measure values and errors in linear\n"
           "                      light, keeping the picture's light\n"
           "      --serpentine    the diffusion methods scan odd rows right to left with\n"
           "                      the filter mirrored\n"
           "      --strength N    the error-conserving diffusion methods pass on N % of\n"
           "                      each error, 0..100 (default 100; 0: no diffusion)\n"
           "                      --list-methods shows which method takes which option;\n"
           "                      one named in -m that does not take it is refused, and\n"
           "                      -m all gives each option to the methods that take it\n"
           "      --palette P     the palette of the palette methods (palette-fs and the\n"
           "                      others named palette-...): a name from --list-palettes\n"
           "                      (any case), or a file: a GIMP .gpl, one hex colour a line\n"
           "                      (RRGGBB, #RRGGBB, FFRRGGBB), or a picture of at most 256\n"
           "                      colours; all includes the palette methods with it. A PNG\n"
           "                      of a palette method is indexed in the palette's order\n"
           "      --device        write each index's device colour (a measured palette)\n"
           "      --list-palettes one line a built-in palette: name, colours, spread,\n"
           "                      device palette or -, what it is\n"
           "  -o, --output-dir DIR\n"
           "                      write the results into DIR (made when missing); needed\n"
           "                      for more than one output. A name with one of the\n"
           "                      extensions above that is not a folder and does not end\n"
           "                      in / is the OUTPUT file of a run with one output\n"
           "      --format F      write F (" +
           image::KnownFormatNames() +
           ") whatever the extension\n"
           "  -n, --no-clobber    keep every output file that exists: its render is skipped\n"
           "      --force         let the OUTPUT of the single-render form replace a picture\n"
           "                      (refused without it: `-m fs *.png` on two pictures would\n"
           "                      replace the second)\n"
           "      --no-sync       do not wait for each output to reach the disk: faster for\n"
           "                      scratch renders, but a crash or power cut soon after may\n"
           "                      lose outputs (other programs still never see one half\n"
           "                      written)\n"
           "  -j, --jobs N        renders side by side, 1..256 (default: the machine's\n"
           "                      cores, or QUENBY_THREADS); the threads are shared among\n"
           "                      them; the outputs do not depend on N\n"
           "      --memory MiB    the memory the renders may hold at once (default: a\n"
           "                      quarter of the machine's, or QUENBY_MEMORY_MIB); the\n"
           "                      outputs do not depend on it\n"
           "      --metrics       print the figures of every render on standard output, a\n"
           "                      header and one tab-separated line each; with -o DIR also\n"
           "                      into DIR/metrics.tsv\n"
           "      --json          the figures as JSON lines instead (implies --metrics)\n"
           "      --sheet SHEET   one PNG with the same crop of the original and of every\n"
           "                      result, captioned with the figures; - for standard output.\n"
           "                      Several INPUTs get a sheet each, named as the results are:\n"
           "                      SHEET's folder, then STEM.NAME.png with NAME SHEET's name\n"
           "                      without its extension (--sheet out/s.png a.jpg b.png\n"
           "                      writes out/a.s.png and out/b.s.png); two INPUTs with the\n"
           "                      same STEM are refused\n"
           "      --crop WxH+X+Y  the sheet's crop (default: 256x256 around each centre)\n"
           "      --zoom K        the sheet's zoom, 1..64, nearest neighbour (default 2)\n"
           "      --sheet-tone    a tone-response plot under every result of the sheet\n"
           "      --report DIR    DIR/index.html comparing every result of every INPUT,\n"
           "                      with the PNGs and metrics.tsv, metrics.json beside it\n"
           "      --tone-curve    print each method's mean output on a flat 256x256 patch\n"
           "                      of every gray level 0..255, a TSV table (default: all)\n"
           "      --list-methods  print code, function name, caption, short name, what\n"
           "                      comes out and the options taken (- for none) of every\n"
           "                      method, tab-separated\n"
           "  -h, --help          print this text\n"
           "  -V, --version       print the version\n"
           "\n"
           "Long options may be shortened where that is unambiguous; -- ends the options.\n"
           "A progress line goes to standard error when it is a terminal and a run takes\n"
           "more than a second. Renders start only while the memory they need fits the\n"
           "budget (--memory); one that alone needs more is refused.\n"
           "\n"
           "Exit status: 0 on success, 1 when an input cannot be read, a method has not\n"
           "enough memory or an output cannot be written (each such file is named; the other\n"
           "renders are still done), 2 for a usage error. An output file is replaced whole\n"
           "or not at all; a device or pipe (/dev/stdout) is written directly.\n";
}

// Works in two stages: the getopt_long loop gathers flags and raw texts, then the checks run in a
// fixed order, each relying on earlier ones (mode before methods, methods before the output count,
// inputs before the sheet names). The first error found is the one returned. args excludes the
// program's name. getopt_long keeps its state in globals, so two threads must not parse at once.
ParseResult ParseOptions(const std::vector<std::string>& args) {
    Options options;
    // The values stay text until the loop is over, so when an option is repeated the last one
    // counts and the earlier ones are not parsed: "-j x -j 4" means 4. Being optional, they also
    // tell an option given an empty value, which is then refused, from one not given.
    std::optional<std::string> methodText, levelsText, formatText, jobsText, cropText, zoomText,
        memoryText, strengthText;
    std::optional<std::string> resizeText, paletteText;
    std::optional<resize::Fit> fit;
    std::string fitName;  // the option that named fit
    bool listMethods = false, listPalettes = false, toneCurve = false, device = false;
    // Kept apart from the values in methodOptions because a value can equal its default:
    // "--strength 100" changes nothing in methodOptions, yet GiveOptions must know that it was
    // given in order to refuse it for a named method that does not take it.
    pipeline::MethodOptionSet given;  // the method options on the command line
    halftone::MethodOptions methodOptions;

    // getopt_long wants a program name in front and writable char pointers, so the arguments are
    // copied. argv points into these strings: copies has to outlive it and must not grow once argv
    // is built, or the pointers would dangle. The null after the last argument follows the
    // convention for argv and is not counted in argc.
    std::vector<std::string> copies{"quenby-render"};
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(copies.size());

    // Keeps getopt_long from printing messages of its own; the errors are worded below and
    // returned in the result.
    opterr = 0;
    optind = 0;  // glibc: start afresh, whatever an earlier parse left
    int c = 0;
    while ((c = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr)) != -1) {
        const std::string written = optind - 1 < argc ? copies[optind - 1] : std::string();
        switch (c) {
            case 'h':
                // Help and version return straight from the loop, so nothing after them on the
                // command line is looked at and a missing INPUT or method does not matter. An
                // error found in an earlier argument is still reported first.
                options.action = Action::kHelp;
                return {options, {}};
            case 'V':
                options.action = Action::kVersion;
                return {options, {}};
            case 'm':
                methodText = optarg;
                break;
            case 'l':
                levelsText = optarg;
                break;
            case 'g':
                options.gray = true;
                break;
            case 'o':
                options.outputDir = optarg;
                // An empty outputDir stands for "no -o" in the checks below, so an empty value has
                // to be caught here or it would pass for an option not given. sheetPath and
                // reportDir work the same way and are guarded alike.
                if (options.outputDir.empty()) return Error("-o needs a folder, not ''");
                break;
            case 'j':
                jobsText = optarg;
                break;
            case kMemory:
                memoryText = optarg;
                break;
            case 'n':
                options.noClobber = true;
                break;
            case kNoSync:
                options.noSync = true;
                break;
            case kForce:
                options.force = true;
                break;
            case kFormat:
                formatText = optarg;
                break;
            case kListMethods:
                listMethods = true;
                break;
            case kListPalettes:
                listPalettes = true;
                break;
            case kPalette:
                paletteText = optarg;
                break;
            case kDevice:
                device = true;
                break;
            case kToneCurve:
                toneCurve = true;
                break;
            case kSheetTone:
                options.sheetTone = true;
                break;
            case kStrength:
                strengthText = optarg;
                given = given | pipeline::MethodOption::kStrength;
                break;
            case kLuma:
                methodOptions.luma = true;
                given = given | pipeline::MethodOption::kLuma;
                break;
            case kLinear:
                methodOptions.linear = true;
                given = given | pipeline::MethodOption::kLinear;
                break;
            case kSerpentine:
                methodOptions.serpentine = true;
                given = given | pipeline::MethodOption::kSerpentine;
                break;
            case kMetrics:
                options.metrics = true;
                break;
            case kJson:
                options.metrics = options.json = true;
                break;
            case kSheet:
                options.sheetPath = optarg;
                if (options.sheetPath.empty()) return Error("--sheet needs a file name, not ''");
                break;
            case kCrop:
                cropText = optarg;
                break;
            case kZoom:
                zoomText = optarg;
                break;
            case kResize:
                resizeText = optarg;
                break;
            case kFit:
            case kFill:
            case kStretch: {
                // These three values lie above 255, so the name comes from the table however it
                // was typed: "--str" and "--stretch" compare equal. Repeating one of the three is
                // accepted, and two different ones are refused whatever their order.
                const std::string name = OptionName(c, written);
                if (fit && fitName != name)
                    return Error(fitName + " and " + name + " do not go together");
                fit = c == kFit    ? resize::Fit::kFit
                      : c == kFill ? resize::Fit::kFill
                                   : resize::Fit::kStretch;
                fitName = name;
                break;
            }
            case kNoOrient:
                options.noOrient = true;
                break;
            case kReport:
                options.reportDir = optarg;
                if (options.reportDir.empty()) return Error("--report needs a folder, not ''");
                break;
            case ':':
                return Error("option " + OptionName(optopt, written) + " needs a value");
            default:  // '?'
                // For an unknown letter optopt holds that letter. It is set as well for a long
                // option given a value it does not take: "--gray=1" leaves 'g' there, and without
                // the test for the dashes the message would call -g unknown. Such arguments go on
                // to LongOptionError.
                if (optopt != 0 && written.rfind("--", 0) != 0)
                    return Error(std::string("unknown option: -") + static_cast<char>(optopt));
                return Error(LongOptionError(written));
        }
    }
    // getopt_long has moved the operands behind the options in argv, not in copies.
    const std::vector<std::string> positional(argv.begin() + optind, argv.begin() + argc);

    // The two listings are settled before the checks that demand a method and an INPUT, as they
    // need neither. --list-methods is tested first and so wins when both are given.
    if (listMethods) {
        if (!positional.empty() || methodText)
            return Error("--list-methods takes no other arguments");
        options.action = Action::kListMethods;
        return {options, {}};
    }

    if (listPalettes) {
        if (!positional.empty() || methodText || paletteText)
            return Error("--list-palettes takes no other arguments");
        options.action = Action::kListPalettes;
        return {options, {}};
    }

    if (options.force && options.noClobber)
        return Error("--force and --no-clobber do not go together");

    if (toneCurve) {
        if (!positional.empty() || !options.sheetPath.empty() || !options.reportDir.empty() ||
            !options.outputDir.empty() || options.metrics || options.gray || options.sheetTone ||
            given.bits != 0)
            return Error("--tone-curve takes no INPUT and goes with -m and --levels only");
        std::optional<std::int32_t> levels;
        // Assigns and tests at once: levels stays empty when --levels was not given, and the error
        // is returned when it was given but is not a level count. This branch returns before the
        // general parsing of --levels further down, so it needs its own.
        if (levelsText && !(levels = ParseLevelCount(*levelsText)))
            return Error("--levels must be a whole number from " + LevelRange(" to ") + ", not '" +
                         *levelsText + "'");
        std::string error;
        // Without the last argument, which defaults to false, "all" leaves the palette methods
        // out. GiveOptions is not needed on this path, since any method option has been refused
        // just above.
        auto methods = ParseMethodList(methodText.value_or("all"), levels, kAllLevelCount, error);
        if (!methods) return Error(error);
        options.methods = std::move(*methods);
        options.action = Action::kToneCurve;
        return {options, {}};
    }

    if (!options.sheetPath.empty() && !options.reportDir.empty())
        return Error("--sheet and --report do not go together");
    // Both paths set at once has just been refused, so the order of the two tests does not matter.
    // Most of the later checks depend on the mode, which is why it is fixed this early.
    options.mode = !options.sheetPath.empty()   ? Mode::kSheet
                   : !options.reportDir.empty() ? Mode::kReport
                                                : Mode::kFiles;

    std::optional<std::int32_t> levels;
    if (levelsText) {
        levels = ParseLevelCount(*levelsText);
        if (!levels)
            return Error("--levels must be a whole number from " + LevelRange(" to ") + ", not '" +
                         *levelsText + "'");
    }
    // Writing files needs a method named, while a sheet or a report is there to compare and so
    // falls back to all of them. From here on methodText has a value.
    if (!methodText) {
        if (options.mode == Mode::kFiles) return Error("missing --method");
        methodText = "all";
    }
    if (strengthText) {
        const auto strength = ParseInteger(*strengthText);
        if (!strength || *strength < 0 || *strength > halftone::kFullStrength)
            return Error("--strength must be a whole number from 0 to " +
                         std::to_string(halftone::kFullStrength) + ", not '" + *strengthText + "'");
        methodOptions.strength = static_cast<std::int32_t>(*strength);
    }
    std::string error;
    // Passing whether a palette was given lets "all" take in the palette methods just when they
    // can run; otherwise a plain "-m all" would bring in methods that have no palette. A palette
    // method named outright without --palette is left for AttachPalette to judge.
    auto methods =
        ParseMethodList(*methodText, levels, kAllLevelCount, error, paletteText.has_value());
    if (!methods) return Error(error);
    // Has to follow ParseMethodList, which marks the methods that were named, and the parsing of
    // --strength above, whose value is copied from methodOptions. With "-m all --serpentine" the
    // methods that do not take the option are left without it; a method named in -m is refused
    // instead.
    if (!GiveOptions(*methods, given, methodOptions, error)) return Error(error);
    options.methods = std::move(*methods);
    if (const std::string refusal = AttachPalette(paletteText, device, options.methods);
        !refusal.empty())
        return Error(refusal);

    if (jobsText) {
        const auto jobs = ParseInteger(*jobsText);
        if (!jobs || *jobs < 1 || *jobs > parallel::kMaxThreads)
            return Error("-j must be a whole number from 1 to " +
                         std::to_string(parallel::kMaxThreads) + ", not '" + *jobsText + "'");
        options.jobs = static_cast<int>(*jobs);
    }

    if (memoryText) {
        // Whole MiB, so that the budget in bytes cannot overflow.
        const auto mib = ParseInteger(*memoryText);
        // The largest value accepted is 2^40 MiB, which is 2^40 * 2^20 = 2^60 bytes and fits in 64
        // bits. The check runs on the signed number, so a negative one is refused before the cast
        // to unsigned could make it huge.
        if (!mib || *mib < 1 || *mib > (std::int64_t{1} << 40))
            return Error("--memory must be a whole number of MiB from 1 to " +
                         std::to_string(std::int64_t{1} << 40) + ", not '" + *memoryText + "'");
        options.memoryMiB = static_cast<std::uint64_t>(*mib);
    }

    if (fit && !resizeText) return Error(fitName + " goes with --resize only");
    if (resizeText) {
        options.resize = ParseFrame(*resizeText);
        if (!options.resize)
            return Error("--resize takes WxH, each side a whole number from 1 to " +
                         std::to_string(kMaxFrameSide) + " (as 800x480), not '" + *resizeText +
                         "'");
        // ParseFrame sets just the two sides. The fit is added here, after the loop, so --fill may
        // stand before or after --resize on the command line.
        options.resize->fit = fit.value_or(resize::Fit::kFit);
    }

    // These three have no effect outside a sheet, so they are refused rather than ignored. The
    // message names one of them, in this fixed order: "--zoom 3 --sheet-tone" without --sheet
    // complains of --zoom.
    if (options.mode != Mode::kSheet && (cropText || zoomText || options.sheetTone))
        return Error(std::string(cropText   ? "--crop"
                                 : zoomText ? "--zoom"
                                            : "--sheet-tone") +
                     " goes with --sheet only");
    if (cropText) {
        options.crop = sheet::ParseCrop(*cropText);
        if (!options.crop)
            return Error("--crop takes WxH+X+Y (as 256x256+0+0), not '" + *cropText + "'");
    }
    if (zoomText) {
        const auto zoom = ParseInteger(*zoomText);
        if (!zoom || *zoom < 1 || *zoom > sheet::kMaxZoom)
            return Error("--zoom must be a whole number from 1 to " +
                         std::to_string(sheet::kMaxZoom) + ", not '" + *zoomText + "'");
        options.zoom = static_cast<std::int32_t>(*zoom);
    }

    if (positional.empty()) return Error("missing INPUT");
    const std::string known = " (known: " + image::KnownFormatNames() + ")";
    if (formatText) {
        if (options.mode != Mode::kFiles)
            return Error(std::string(options.mode == Mode::kSheet ? "--sheet" : "--report") +
                         " writes PNG: --format does not go with it");
        options.format = image::FormatByName(*formatText);
        if (!options.format) return Error("unknown format: " + *formatText + known);
    }

    if (options.mode != Mode::kFiles) {
        const char* name = options.mode == Mode::kSheet ? "--sheet" : "--report";
        if (!options.outputDir.empty()) return Error(std::string("-o does not go with ") + name);
        if (options.mode == Mode::kReport && options.noClobber)
            return Error("--no-clobber does not go with --report: a report is written whole");
        // The figures and the picture would be mixed in one stream. --json sets metrics too, so it
        // is caught here as well. For a report sheetPath is empty and the test does not apply.
        if (options.metrics && options.sheetPath == "-")
            return Error("--metrics and --sheet - cannot share standard output");
    }

    // One output for each input and method: 2 inputs and 3 methods make 6. In the INPUT OUTPUT
    // form positional also holds the output's name, so the product is 2 for a single render; that
    // branch does not use it.
    const std::size_t outputs = positional.size() * options.methods.size();
    if (options.mode == Mode::kFiles && !options.outputDir.empty() &&
        NamesAFile(options.outputDir)) {
        if (outputs != 1)
            return Error("-o " + options.outputDir + " names a file, but this run makes " +
                         std::to_string(outputs) + " outputs; for a folder of that name: -o " +
                         options.outputDir + "/");
        options.inputs = positional;
        // The path moves from outputDir to output, since later code tells a folder from a single
        // file by which of the two is set. A string that was moved from has unspecified contents,
        // so clear() is what guarantees that outputDir is empty. The error message above needs the
        // path and therefore comes before the move.
        options.output = std::move(options.outputDir);
        options.outputDir.clear();
        options.outputNamed = true;
        // NamesAFile was true only because the extension is a known one, so this finds a format.
        // One given with --format was stored earlier and takes precedence.
        if (!options.format) options.format = image::FormatOfPath(*options.output);
    } else if (options.mode == Mode::kFiles && options.outputDir.empty() &&
               positional.size() == 2 && options.methods.size() == 1) {
        // The single-render form: INPUT OUTPUT.
        options.inputs = {positional[0]};
        // With one method and no -o, the second of two arguments is taken as the output even if it
        // is an existing picture: "-m fs a.png b.png" means rendering a.png into b.png, not
        // rendering both.
        options.output = positional[1];
        // "-" has no extension to tell a format by, so the default stands in unless --format was
        // given. Metrics also go to standard output and would corrupt the picture, hence the
        // refusal.
        if (*options.output == "-") {
            if (options.metrics)
                return Error("--metrics and an OUTPUT of - cannot share standard output");
            if (!options.format) options.format = image::kDefaultOutputFormat;
        } else if (!options.format) {
            options.format = image::FormatOfPath(*options.output);
            if (!options.format)
                return Error(*options.output + ": cannot tell the format from its extension" +
                             known + "; name one with --format");
        }
    } else {
        options.inputs = positional;
        // A single output may do without -o. Several need a folder, so that a forgotten -o does
        // not scatter files over the current one. Sheets and reports have their own destination
        // and are not held to this.
        if (options.mode == Mode::kFiles && options.outputDir.empty() && outputs > 1)
            return Error(std::to_string(outputs) + " outputs need a folder: name one with -o DIR");
    }
    // Placed after the branches above because NameSheets reads options.inputs, which they fill.
    if (options.mode == Mode::kSheet) {
        if (const std::string refusal = NameSheets(options); !refusal.empty())
            return Error(refusal);
    }
    // Standard input is used up by the first read, so a second "-" would have nothing left. The
    // count runs over inputs and not over positional: in "-m fs - -" the second one is the OUTPUT,
    // and the command is a valid filter from standard input to standard output.
    int stdinCount = 0;
    for (const std::string& input : options.inputs) stdinCount += input == "-";
    if (stdinCount > 1) return Error("standard input (-) can be read only once");
    return {options, {}};
}

}  // namespace cli
