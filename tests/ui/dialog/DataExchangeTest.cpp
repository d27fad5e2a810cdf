// The number scan that reads a field.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "ui/dialog/DataExchange.h"

namespace {

// Runs ScanInt over a table of texts and compares the optional it returns, so that a field without
// a number stays distinct from one that reads as zero: "0x1A" gives 0, "abc" gives nothing. Repeat
// builds the long runs of blanks that push digits up to and past the length limit.
struct ScanCase {
    const char* name;
    std::string text;
    std::optional<std::int32_t> number;
};

std::string Repeat(const std::string& piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

TEST(ScanIntTest, ReadsLikePercentDOnTheFirst63Characters) {
    // The last three rows pin the limit: 62 blanks leave the 7 as character 63, 63 blanks push it
    // out, and 61 blanks before "789" lose just the 9.
    const ScanCase cases[] = {
        {"TrailingLetters", "12abc", 12},
        {"LeadingBlank", " 7", 7},
        {"LeadingTabsAndNewline", "\t\n 42", 42},
        {"Plus", "+5", 5},
        {"Minus", "-5", -5},
        {"LeadingZeros", "007", 7},
        {"SecondNumberIgnored", "12 34", 12},
        {"HexIsDecimalZero", "0x1A", 0},
        {"Letters", "abc", std::nullopt},
        {"Empty", "", std::nullopt},
        {"OnlyBlanks", "   ", std::nullopt},
        {"SignAlone", "+", std::nullopt},
        {"BlankAfterSign", "- 5", std::nullopt},
        {"FullWidthDigit", "\xEF\xBC\x95", std::nullopt},  // U+FF15 is not an ASCII digit
        {"Largest", "2147483647", 2147483647},
        {"Smallest", "-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"AboveThirtyTwoBitsIsCut", "99999999999", 2147483647},
        {"BelowThirtyTwoBitsIsCut", "-99999999999", std::numeric_limits<std::int32_t>::min()},
        {"DigitIsThe63rdCharacter", Repeat(" ", 62) + "7", 7},
        {"DigitIsThe64thCharacter", Repeat(" ", 63) + "7", std::nullopt},
        {"DigitsCutAfterThe63rd", Repeat(" ", 61) + "789", 78},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ui::dialog::ScanInt(c.text), c.number);
    }
}

}  // namespace
