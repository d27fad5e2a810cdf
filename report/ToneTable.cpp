// One row per level, so that a spreadsheet or a plotting program reads it as it is.
#include "report/ToneTable.h"

#include <cstdio>

namespace report {

std::string ToneTsv(const std::vector<ToneColumn>& columns) {
    std::string out = "level";
    for (const ToneColumn& c : columns) out += '\t' + c.name;
    out += '\n';
    for (int v = 0; v < quality::kToneLevels; ++v) {
        out += std::to_string(v);
        for (const ToneColumn& c : columns) {
            char text[32];
            std::snprintf(text, sizeof text, "\t%.3f",
                          c.response.mean[static_cast<std::size_t>(v)]);
            out += text;
        }
        out += '\n';
    }
    return out;
}

}  // namespace report
