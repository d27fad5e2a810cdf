// The command line of quenby-render.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/MethodList.h"
#include "image/OutputFormat.h"
#include "resize/ResizePlan.h"
#include "sheet/ContactSheet.h"

namespace cli {

enum class Action { kRender, kListMethods, kListPalettes, kToneCurve, kHelp, kVersion };

// What a render call makes: result pictures, one contact sheet, or a report folder.
enum class Mode { kFiles, kSheet, kReport };

// The level count of the level-count methods under -m all when -l is not given: 7 levels per
// channel, between the fixed methods' 4 and 8 rather than a repeat of one of them.
inline constexpr std::int32_t kAllLevelCount = 6;

struct Options {
    Action action = Action::kRender;
    Mode mode = Mode::kFiles;
    std::vector<MethodChoice> methods;
    bool gray = false;
    std::vector<std::string> inputs;  // "-": standard input
    // The one output's file, as named ("-": standard output): OUTPUT of the single-render form
    // INPUT OUTPUT, or -o FILE.
    std::optional<std::string> output;
    bool outputNamed = false;  // by -o, not told by the argument count
    std::string outputDir;     // -o; empty when not given
    std::optional<image::OutputFormat> format;
    bool metrics = false;  // print the figures
    bool json = false;     // as JSON lines rather than TSV
    bool noClobber = false;
    // The OUTPUT of the single-render form may replace a picture that is there.
    bool force = false;
    bool noSync = false;  // outputs are not synced to the disk before they replace the old ones
    int jobs = 0;         // renders side by side; 0: as many as the program's threads
    std::optional<std::uint64_t> memoryMiB;  // --memory: the run's budget, over QUENBY_MEMORY_MIB
    std::string sheetPath;                   // --sheet as given
    std::vector<std::string> sheetPaths;     // each input's sheet: sheetPath for one input
    std::optional<sheet::Rect> crop;
    std::int32_t zoom = 2;
    bool sheetTone = false;  // a tone-response plot under every result of the sheet
    std::string reportDir;
    // --resize WxH with --fit, --fill or --stretch: every picture brought to the frame first.
    std::optional<resize::Frame> resize;
    bool noOrient = false;  // keep a JPEG's or PNG's rows as stored, whatever its EXIF says
};

struct ParseResult {
    std::optional<Options> options;
    std::string error;  // one line, when options is empty
};

// args are the arguments after the program's name.
ParseResult ParseOptions(const std::vector<std::string>& args);

// The text printed by --help.
std::string UsageText();

}  // namespace cli
