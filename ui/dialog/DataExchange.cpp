// Field and check box exchange with the number scan and the range validation.
#include "ui/dialog/DataExchange.h"

#include <algorithm>
#include <limits>
#include <string>

#include "ui/dialog/Dialog.h"

namespace ui::dialog {
namespace {

constexpr std::size_t kScannedCharacters = 63;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

DialogWindow& DataExchange::Window() const {
    return m_dialog.Window();
}

void DataExchange::Fail(std::string_view text) {
    m_dialog.ShowMessage(text);
    if (m_lastControl != 0) Window().FocusAndSelectAll(m_lastControl);
    m_failed = true;
}

std::optional<std::int32_t> ScanInt(std::string_view text) {
    // White space, sign and digits are one byte each in UTF-8, so the first 63 bytes hold the
    // same number as the first 63 characters.
    text = text.substr(0, std::min(text.size(), kScannedCharacters));
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size() || !IsDigit(text[i])) return std::nullopt;
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), kLimit);
    const std::int64_t value = negative ? -magnitude : std::min(magnitude, kLimit - 1);
    return static_cast<std::int32_t>(value);
}

void DDX_Text(DataExchange& dx, int id, std::int32_t& value) {
    if (dx.Failed()) return;
    dx.PrepareControl(id);
    if (!dx.m_bSaveAndValidate) {
        dx.Window().SetItemText(id, std::to_string(value));
        return;
    }
    const std::optional<std::int32_t> scanned = ScanInt(dx.Window().GetItemText(id));
    if (!scanned) return dx.Fail("Enter an integer.");
    value = *scanned;
}

void DDV_MinMaxInt(DataExchange& dx, std::int32_t value, std::int32_t minimum,
                   std::int32_t maximum) {
    if (dx.Failed() || !dx.m_bSaveAndValidate) return;
    if (value < minimum || value > maximum)
        dx.Fail("Enter an integer between " + std::to_string(minimum) + " and " +
                std::to_string(maximum) + ".");
}

void DDX_Check(DataExchange& dx, int id, int& value) {
    if (dx.Failed()) return;
    dx.PrepareControl(id);
    if (dx.m_bSaveAndValidate)
        value = dx.Window().GetCheck(id);
    else
        dx.Window().SetCheck(id, value);
}

}  // namespace ui::dialog
