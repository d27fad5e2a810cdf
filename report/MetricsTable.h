// One line per render: the figures and facts of each result, as TSV and as JSON lines.
//
// Columns, in this order: input, method, code, levels, gray, reference, psnr, eye_psnr, ssim,
// tone, colours, ms, output, bytes; reference is "original" or "gray" (quality/Reference.h). TSV: a
// header line of those names, then one line per render, fields separated by one tab; in text fields
// a backslash, tab, newline or carriage return is written \\, \t, \n, \r. JSON lines: one object
// per render with those keys, strings as UTF-8 (bytes that are not UTF-8 become U+FFFD); psnr and
// eye_psnr are inf in TSV and null in JSON when the result equals the input. Numbers: psnr,
// eye_psnr and tone with 6 decimals, ssim with 8, ms with 3; gray is 0 or 1 in TSV, false or true
// in JSON.
#pragma once

#include <cstdint>
#include <string>

#include "quality/Figures.h"

namespace report {

struct RenderRecord {
    std::string input;   // the input file as given
    std::string method;  // the method's short name
    std::int32_t code = 0;
    std::int32_t valuesPerChannel = 0;  // output values per channel of the result
    bool gray = false;                  // the gray pass ran first
    quality::Figures figures;
    double ms = 0;            // the method's own time
    std::string output;       // the output file as written
    std::uint64_t bytes = 0;  // its size
};

// The TSV header line and one record's line, each ending in a newline.
std::string TsvHeader();
std::string TsvLine(const RenderRecord& record);

// One record as a JSON object on one line, ending in a newline.
std::string JsonLine(const RenderRecord& record);

// A JSON string literal of text, quotes included.
std::string JsonString(const std::string& text);

}  // namespace report
