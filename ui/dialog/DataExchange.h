// The exchange between a dialog's members and its controls, in either direction.
//
// A read that fails shows its message through its dialog's ShowMessage, puts the focus into the
// control read last with its whole text selected, and marks the exchange as failed; every later
// step of the same exchange then does nothing, so members after the failure keep their values.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ui::dialog {

class Dialog;
class DialogWindow;

class DataExchange {
public:
    // The dialog must be attached to its window.
    DataExchange(Dialog& dialog, bool saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_dialog(dialog) {}

    // True: controls to members, with validation. False: members to controls.
    const bool m_bSaveAndValidate;

    DialogWindow& Window() const;
    bool Failed() const { return m_failed; }
    // Notes the control being exchanged, which a later failure puts the focus into.
    void PrepareControl(int id) { m_lastControl = id; }
    // Shows text, moves the focus as described above and stops the exchange.
    void Fail(std::string_view text);

private:
    Dialog& m_dialog;
    int m_lastControl = 0;
    bool m_failed = false;
};

// Field id <-> value as a decimal integer. Reading takes ScanInt of the field's text; a text
// without a number fails with "Enter an integer." and value keeps what it held.
void DDX_Text(DataExchange& dx, int id, std::int32_t& value);
// When reading: a value outside minimum..maximum fails with "Enter an integer between %1 and %2."
// (the bounds in decimal). The value has already been stored by then. Writing: nothing.
void DDV_MinMaxInt(DataExchange& dx, std::int32_t value, std::int32_t minimum,
                   std::int32_t maximum);
// Check box id <-> value: 0 clear, 1 ticked.
void DDX_Check(DataExchange& dx, int id, int& value);

// The number at the start of a field's text, read like the C library's "%d": only the first 63
// characters count; leading white space is skipped, then an optional sign and decimal digits are
// taken and the rest is ignored. No digit: no number. A number beyond 32 bits is cut to the
// nearest 32-bit value, so it fails any range check instead of wrapping around.
std::optional<std::int32_t> ScanInt(std::string_view text);

}  // namespace ui::dialog
