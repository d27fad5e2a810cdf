// The command line of quenby-render.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "image/OutputFormat.h"
#include "pipeline/MethodCodes.h"

namespace cli {

enum class Action { kRender, kListMethods, kHelp, kVersion };

struct Options {
    Action action = Action::kRender;
    const pipeline::MethodInfo* method = nullptr;
    bool gray = false;
    std::optional<std::int32_t> levels;
    std::string input;
    std::string output;
    image::OutputFormat format = image::OutputFormat::kBmp;  // --format, else the extension
};

struct ParseResult {
    std::optional<Options> options;
    std::string error;  // one line, when options is empty
};

ParseResult ParseOptions(const std::vector<std::string>& args);

// The usage text printed by --help and after a usage error.
std::string UsageText();

}  // namespace cli
