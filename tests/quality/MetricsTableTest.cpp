// The TSV and JSON-lines forms: columns in order, figures with their decimals, text escaped.
#include <gtest/gtest.h>

#include <limits>

#include "report/MetricsTable.h"

namespace {

// One record that exercises the formatting rules: a tab and a backslash in the input, a quote and
// a newline in the output, more digits than are printed, and a byte count beyond 32 bits.
report::RenderRecord Record() {
    report::RenderRecord r;
    r.input = "in\tput\\1.png";
    r.method = "fs-rgb-n";
    r.code = 200;
    r.valuesPerChannel = 6;
    r.gray = true;
    r.figures.psnr = 25.5601723;
    r.figures.eyePsnr = 47.98263583;
    r.figures.ssim = 0.998658612513;
    r.figures.tone = -0.4516536;
    r.figures.colours = 216;
    r.figures.reference = quality::Reference::kGray;
    r.ms = 12.34567;
    r.output = "out/a\"b\n.png";
    r.bytes = 123456789012;
    return r;
}

TEST(MetricsTable, TsvHasAHeaderAndOneLinePerRender) {
    EXPECT_EQ(
        "input\tmethod\tcode\tlevels\tgray\treference\tpsnr\teye_"
        "psnr\tssim\ttone\tcolours\tms\toutput\tbytes\n",
        report::TsvHeader());
    // psnr, eye_psnr and tone keep six decimals, ssim eight and ms three, so 12.34567 becomes
    // 12.346. Tab, newline and backslash are escaped, while the quote stays as it is.
    EXPECT_EQ(
        "in\\tput\\\\1.png\tfs-rgb-n\t200\t6\t1\tgray\t25.560172\t47.982636\t0.99865861\t-0."
        "451654\t216\t"
        "12.346\tout/a\"b\\n.png\t123456789012\n",
        report::TsvLine(Record()));
}

TEST(MetricsTable, JsonLinesHoldTheSameColumns) {
    // Here the quote is escaped too, and gray is true instead of 1.
    EXPECT_EQ(
        "{\"input\":\"in\\tput\\\\1.png\",\"method\":\"fs-rgb-n\",\"code\":200,\"levels\":6,"
        "\"gray\":true,\"reference\":\"gray\",\"psnr\":25.560172,\"eye_psnr\":47.982636,\"ssim\":0."
        "99865861,"
        "\"tone\":-0.451654,\"colours\":216,\"ms\":12.346,\"output\":\"out/a\\\"b\\n.png\","
        "\"bytes\":123456789012}\n",
        report::JsonLine(Record()));
}

// An unchanged result has infinite PSNR: TSV says inf, JSON, which has no infinity, null.
TEST(MetricsTable, InfinitePsnrIsInfInTsvAndNullInJson) {
    report::RenderRecord r = Record();
    r.figures.psnr = r.figures.eyePsnr = std::numeric_limits<double>::infinity();
    // The gray flag and the reference are separate columns: the flag turns to 0 while the
    // reference still says gray.
    r.gray = false;
    EXPECT_NE(std::string::npos, report::TsvLine(r).find("\t0\tgray\tinf\tinf\t0.99865861\t"));
    EXPECT_NE(std::string::npos,
              report::JsonLine(r).find(
                  "\"gray\":false,\"reference\":\"gray\",\"psnr\":null,\"eye_psnr\":null,"));
}

TEST(MetricsTable, JsonStringsAreValidUtf8WithControlsEscaped) {
    // The two bytes of a valid character pass through unchanged. The literals below are split
    // because a hex escape would otherwise swallow the following a or b as a digit.
    EXPECT_EQ("\"caf\xC3\xA9 \\u0001\\u007f\"", report::JsonString("caf\xC3\xA9 \x01\x7F"));
    // A lone continuation byte, an overlong slash, a cut-off sequence: each byte one U+FFFD.
    EXPECT_EQ(
        "\"\xEF\xBF\xBD"
        "a\xEF\xBF\xBD\xEF\xBF\xBD"
        "b\xEF\xBF\xBD\xEF\xBF\xBD\"",
        report::JsonString("\x80"
                           "a\xC0\xAF"
                           "b\xE2\x82"));
}

}  // namespace
