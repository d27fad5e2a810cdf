// The HTML report: one static page to decide from, beside metrics.tsv and metrics.json.
//
// The page needs nothing but the picture files beside it: no network, no external script, style
// sheet or font (its content security policy forbids them), so it works from file://. One
// section per input: its original (pinned beside the results unless the user unpins it) and a
// tile per result captioned with its figures, a compare panel (swipe or blink between any two of
// the original and the results) and a table of the figures whose headers explain the columns and
// sort the table and the tiles alike. A bar over all sections zooms every picture (Fit: the whole
// picture in its tile, whole factors when it is smaller; 1/4, 1/2, 1, 2, 4, 8; nearest neighbour
// from 1× up, smoothed below), filters the results by their colour count, and switches every tile
// between the result, the result seen from a distance (the Gaussian of the figures, σ = 1.5
// picture pixels, by the browser's blur filter), its difference from its reference (by the
// browser's difference blend; the gray reference is the mean of the three channels, within a
// level of the figures' truncated mean), and the difference seen from a distance (four times
// brighter). With several inputs a summary table gives every method's eye_psnr per input; with
// tone responses a plot shows each method's mean output less its input at every gray level.
// #zoom=fit|0.25|0.5|1|2|4|8 in the address picks a zoom at load (Fit otherwise), centred on the
// pictures' middle. A table wider than the window scrolls in a box of its own. The tiles
// keep their scroll positions in step. After the load event the body carries data-loaded="OK/ALL"
// (pictures decoded of the tiles' pictures) and each tile's picture data-rect="X,Y,W,H", where
// the page put it in CSS pixels; tests read them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ReplaceFile.h"
#include "report/MetricsTable.h"
#include "report/ToneTable.h"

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

// One input and its results.
struct ReportSection {
    ReportOriginal original;
    std::vector<ReportEntry> entries;
};

// The page itself; tone may be empty (no plot).
std::string ReportPage(const std::vector<ReportSection>& sections,
                       const std::vector<ToneColumn>& tone);
std::string ReportPage(const ReportOriginal& original, const std::vector<ReportEntry>& entries);

// Writes DIR/metrics.tsv, DIR/metrics.json and DIR/index.html, each whole or not at all (a file
// already there stays as it was when its replacement fails), within the folder: a link there is
// refused, never followed. The folder must exist. Returns an empty string on success, otherwise
// a message that names the file and the reason.
[[nodiscard]] std::string WriteReport(const std::string& dir,
                                      const std::vector<ReportSection>& sections,
                                      const std::vector<ToneColumn>& tone);
[[nodiscard]] std::string WriteReport(const std::string& dir, const ReportOriginal& original,
                                      const std::vector<ReportEntry>& entries);
// The same into a folder already open.
[[nodiscard]] std::string WriteReport(const std::shared_ptr<const platform::OutputFolder>& folder,
                                      const std::vector<ReportSection>& sections,
                                      const std::vector<ToneColumn>& tone);
[[nodiscard]] std::string WriteReport(const std::shared_ptr<const platform::OutputFolder>& folder,
                                      const ReportOriginal& original,
                                      const std::vector<ReportEntry>& entries);

}  // namespace report
