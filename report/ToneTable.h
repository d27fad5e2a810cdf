// The tone responses of several methods as one TSV table: a header "level", then each method's
// name; then one line per input level 0..255, the level and each method's mean output with 3
// decimals, separated by one tab.
#pragma once

#include <string>
#include <vector>

#include "quality/ToneResponse.h"

namespace report {

struct ToneColumn {
    std::string name;  // the method's name as in the figures: "fs", "fs-rgb-n-6"
    quality::ToneResponse response;
};

std::string ToneTsv(const std::vector<ToneColumn>& columns);

}  // namespace report
