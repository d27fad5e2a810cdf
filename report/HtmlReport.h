// The HTML report: one static page that shows the original and every result side by side, with
// their figures, beside metrics.tsv and metrics.json.
//
// The page needs nothing but the picture files beside it: no network, no external script, style
// sheet or font (its content security policy forbids them), so it works from file://. It shows
// every picture at 1:1 with zoom buttons for 1x, 2x, 4x and 8x (nearest neighbour; #zoom=N in
// the address picks one at load), keeps the scroll position of every tile in step, and sorts its
// table of figures by any column. After the load event the body carries data-loaded="OK/ALL"
// (pictures decoded of pictures on the page) and each picture data-rect="X,Y,W,H", where the page
// put it in CSS pixels; tests read them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ReplaceFile.h"
#include "report/MetricsTable.h"

namespace report {

struct ReportOriginal {
    std::string input;  // the input as the user named it
    std::string file;   // its picture in the report's folder, relative to it
    std::uint64_t bytes = 0;
    std::int32_t width = 0, height = 0;  // every result has the same size
};

struct ReportEntry {
    RenderRecord record;  // the line of metrics.tsv and metrics.json
    std::string caption;  // the method's caption
    std::string file;     // the result's picture in the report's folder, relative to it
};

// The page itself.
std::string ReportPage(const ReportOriginal& original, const std::vector<ReportEntry>& entries);

// Writes DIR/metrics.tsv, DIR/metrics.json and DIR/index.html, each whole or not at all (a file
// already there stays as it was when its replacement fails), within the folder: a link there is
// refused, never followed. The folder must exist. Returns an empty string on success, otherwise
// a message that names the file and the reason.
[[nodiscard]] std::string WriteReport(const std::string& dir, const ReportOriginal& original,
                                      const std::vector<ReportEntry>& entries);
// The same into a folder already open.
[[nodiscard]] std::string WriteReport(const std::shared_ptr<const platform::OutputFolder>& folder,
                                      const ReportOriginal& original,
                                      const std::vector<ReportEntry>& entries);

}  // namespace report
