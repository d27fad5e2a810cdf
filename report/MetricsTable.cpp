// The TSV and JSON-lines forms of the records.
#include "report/MetricsTable.h"

#include <cmath>
#include <cstdio>

#include "quality/Reference.h"
#include "text/Utf8.h"

namespace report {
namespace {

enum class Form { kTsv, kJson };

// JSON has no infinity: a figure that is not finite is null there.
std::string Number(double value, int decimals, Form form) {
    if (!std::isfinite(value)) {
        if (form == Form::kJson) return "null";
        // NaN is tested first: it fails every comparison, so value > 0 alone would call it -inf.
        return std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Both forms escape these alike; null for any other character.
const char* CommonEscape(char c) {
    // The backslash has to be among them, or a real tab and a text holding a backslash and a t
    // would both come out as \t.
    switch (c) {
        case '\\':
            return "\\\\";
        case '\t':
            return "\\t";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        default:
            return nullptr;
    }
}

// With tabs and line ends escaped, no text can split its field or its line: a, tab, b becomes the
// four characters a\tb. Double quotes stay as they are.
std::string TsvText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (const char* escape = CommonEscape(c))
            out += escape;
        else
            out += c;
    }
    return out;
}

}  // namespace

// The names stand in the order in which TsvLine joins its values. A column added or moved here has
// to change there too, as nothing checks the match.
std::string TsvHeader() {
    return "input\tmethod\tcode\tlevels\tgray\treference\tpsnr\teye_"
           "psnr\tssim\ttone\tcolours\tms\toutput\t"
           "bytes\n";
}

std::string TsvLine(const RenderRecord& r) {
    const quality::Figures& f = r.figures;
    return TsvText(r.input) + '\t' + TsvText(r.method) + '\t' + std::to_string(r.code) + '\t' +
           std::to_string(r.valuesPerChannel) + '\t' + (r.gray ? "1" : "0") + '\t' +
           std::string(quality::ReferenceName(f.reference)) + '\t' + Number(f.psnr, 6, Form::kTsv) +
           '\t' + Number(f.eyePsnr, 6, Form::kTsv) + '\t' + Number(f.ssim, 8, Form::kTsv) + '\t' +
           Number(f.tone, 6, Form::kTsv) + '\t' + std::to_string(f.colours) + '\t' +
           Number(r.ms, 3, Form::kTsv) + '\t' + TsvText(r.output) + '\t' + std::to_string(r.bytes) +
           '\n';
}

std::string JsonString(const std::string& value) {
    std::string out = "\"";
    // The type is unsigned so that the bytes of a multi-byte character, 0x80 and up, do not count
    // as below 0x20 where char is signed: é goes through as its bytes C3 A9.
    for (unsigned char c : text::ValidUtf8(value)) {
        if (c == '"') {
            out += "\\\"";
        } else if (const char* escape = CommonEscape(static_cast<char>(c))) {
            out += escape;
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + '"';
}

// What Number returns stands outside quotes, so an infinite psnr gives "psnr":null, a real null
// and not a string.
std::string JsonLine(const RenderRecord& r) {
    const quality::Figures& f = r.figures;
    return "{\"input\":" + JsonString(r.input) + ",\"method\":" + JsonString(r.method) +
           ",\"code\":" + std::to_string(r.code) +
           ",\"levels\":" + std::to_string(r.valuesPerChannel) +
           ",\"gray\":" + (r.gray ? "true" : "false") + ",\"reference\":\"" +
           std::string(quality::ReferenceName(f.reference)) + '"' +
           ",\"psnr\":" + Number(f.psnr, 6, Form::kJson) +
           ",\"eye_psnr\":" + Number(f.eyePsnr, 6, Form::kJson) +
           ",\"ssim\":" + Number(f.ssim, 8, Form::kJson) +
           ",\"tone\":" + Number(f.tone, 6, Form::kJson) +
           ",\"colours\":" + std::to_string(f.colours) + ",\"ms\":" + Number(r.ms, 3, Form::kJson) +
           ",\"output\":" + JsonString(r.output) + ",\"bytes\":" + std::to_string(r.bytes) + "}\n";
}

}  // namespace report
