// The spin control's own step.
#include "ui/dialog/UpDown.h"

#include <algorithm>
#include <optional>
#include <string>

#include "ui/dialog/DataExchange.h"
#include "ui/dialog/Dialog.h"

namespace ui::dialog {

// Works out where one spin step lands and how large a held step is. The range set here bounds both
// the number read from the field and the move; reversed bounds are swapped, because std::clamp
// needs them in order.
void UpDown::SetRange(std::int32_t lower, std::int32_t upper) {
    m_lower = std::min(lower, upper);
    m_upper = std::max(lower, upper);
}

void UpDown::Step(DialogWindow& window, Dialog& dialog, std::int32_t change) {
    if (m_buddy != 0) {
        if (const std::optional<std::int32_t> number = ScanInt(window.GetItemText(m_buddy)))
            m_position = *number;
    }
    m_position = std::clamp(m_position, m_lower, m_upper);

    int result = 0;
    dialog.OnDeltapos({m_id, m_position, change}, &result);
    if (result != 0) return;

    // Added in 64 bits, so a position near the int32 limit cannot overflow. In 0 to 100, 98 and a
    // change of 5 give 100.
    const auto moved = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{m_position} + change, m_lower, m_upper));
    if (moved == m_position) return;
    m_position = moved;
    if (m_buddy != 0) window.SetItemText(m_buddy, std::to_string(moved));
}

std::int32_t AcceleratedChange(std::chrono::milliseconds held) {
    using namespace std::chrono_literals;
    if (held >= 5s) return 20;
    if (held >= 2s) return 5;
    return 1;
}

}  // namespace ui::dialog
