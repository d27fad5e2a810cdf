// Parsing is strict: every argument is either understood or a usage error.
#include "cli/Options.h"

#include <charconv>

#include "halftone/Halftone.h"

namespace cli {
namespace {

std::optional<long long> ParseInteger(const std::string& text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

const pipeline::MethodInfo* ResolveMethod(const std::string& text) {
    if (const auto code = ParseInteger(text)) {
        if (*code < INT32_MIN || *code > INT32_MAX) return nullptr;
        return pipeline::FindMethod(static_cast<int>(*code));
    }
    return pipeline::FindMethod(std::string_view(text));
}

ParseResult Error(std::string message) {
    return {std::nullopt, std::move(message)};
}

// The accepted level counts: the smallest, between, the largest.
std::string LevelRange(const char* between) {
    return std::to_string(halftone::kMinLevelCount) + between +
           std::to_string(halftone::kMaxLevelCount);
}

}  // namespace

std::string UsageText() {
    return "Usage: quenby-render [--gray] [--levels N] [--format F] --method CODE INPUT OUTPUT\n"
           "       quenby-render --list-methods | --help | --version\n"
           "\n"
           "Runs one halftoning method on a picture (BMP, PNG, JPEG or Netpbm, known by\n"
           "its content) and writes the result in the format of OUTPUT's extension, in any\n"
           "case: .bmp (24-bit), .png (1-bit gray, a palette or RGB, the fewest bits that\n"
           "hold it exactly), .pbm (black and white only), .pgm (gray only) or .ppm.\n"
           "\n"
           "  --method CODE   the method, by code (16) or by function name (OrderedMono16x16);\n"
           "                  --list-methods shows them all\n"
           "  --levels N      level count " +
           LevelRange("..") +
           ", required by the level-count methods (100, 200, "
           "300)\n"
           "  --gray          turn the picture gray before the method\n"
           "  --format F      write F (bmp, png, pbm, pgm, ppm) whatever OUTPUT's extension\n"
           "  --list-methods  print code, function name and caption of every method\n"
           "  --help          print this text\n"
           "  --version       print the version\n"
           "\n"
           "Exit status: 0 on success, 1 when the input cannot be read, the method has not\n"
           "enough memory or the output cannot be written, 2 for a usage error. An output file\n"
           "is replaced whole or not at all; a device or pipe (/dev/stdout) is written directly.\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
    Options options;
    std::vector<std::string> positional;
    std::optional<std::string> methodText;
    std::optional<std::string> levelsText;
    std::optional<std::string> formatText;
    bool onlyPositional = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (onlyPositional || arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyPositional = true;
            continue;
        }
        std::string name = arg;
        std::optional<std::string> value;
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        const auto takeValue = [&]() -> std::optional<std::string> {
            if (value) return value;
            if (i + 1 < args.size()) return args[++i];
            return std::nullopt;
        };
        if ((name == "--help" || name == "--version") && !value) {
            options.action = name == "--help" ? Action::kHelp : Action::kVersion;
            return {options, {}};
        }
        if (name == "--list-methods" && !value) {
            options.action = Action::kListMethods;
        } else if (name == "--gray" && !value) {
            options.gray = true;
        } else if (name == "--method" || name == "--levels" || name == "--format") {
            auto text = takeValue();
            if (!text) return Error("option " + name + " needs a value");
            (name == "--method"   ? methodText
             : name == "--levels" ? levelsText
                                  : formatText) = std::move(text);
        } else {
            return Error("unknown option: " + arg);
        }
    }

    if (options.action == Action::kListMethods) {
        if (!positional.empty() || methodText)
            return Error("--list-methods takes no other arguments");
        return {options, {}};
    }
    if (!methodText) return Error("missing --method");
    options.method = ResolveMethod(*methodText);
    if (!options.method) return Error("unknown method: " + *methodText);

    if (levelsText) {
        if (!options.method->takesLevelCount)
            return Error("method " + std::to_string(options.method->code) + " takes no --levels");
        const auto levels = ParseInteger(*levelsText);
        if (!levels || *levels < halftone::kMinLevelCount || *levels > halftone::kMaxLevelCount)
            return Error("--levels must be a whole number from " + LevelRange(" to ") + ", not '" +
                         *levelsText + "'");
        options.levels = static_cast<std::int32_t>(*levels);
    } else if (options.method->takesLevelCount) {
        return Error("method " + std::to_string(options.method->code) + " needs --levels N (" +
                     LevelRange(" to ") + ")");
    }

    if (positional.size() < 2)
        return Error("missing " + std::string(positional.empty() ? "INPUT and " : "") + "OUTPUT");
    if (positional.size() > 2) return Error("unexpected argument: " + positional[2]);
    options.input = positional[0];
    options.output = positional[1];

    const auto format =
        formatText ? image::FormatByName(*formatText) : image::FormatOfPath(options.output);
    if (!format) {
        const std::string known = " (known: " + image::KnownFormatNames() + ")";
        if (formatText) return Error("unknown format: " + *formatText + known);
        return Error("cannot tell the format from the extension of " + options.output + known +
                     "; name one with --format");
    }
    options.format = *format;
    return {options, {}};
}

}  // namespace cli
