// The behaviour of a spin (up-down) control attached to a field, apart from how it is drawn.
#pragma once

#include <chrono>
#include <cstdint>

namespace ui::dialog {

class Dialog;
class DialogWindow;

class UpDown {
public:
    explicit UpDown(int id) : m_id(id) {}

    void SetBuddy(int fieldId) { m_buddy = fieldId; }
    void SetRange(std::int32_t lower, std::int32_t upper);

    // One step by change (an arrow click, an arrow key, or one repeat while held). The spin
    // takes the number in its field as its position (cut into its range; a field without a
    // number leaves the position as it was), notifies the dialog, and when the dialog's result
    // is 0 moves by change, stopping at the bounds without wrapping. It writes the new position
    // into the field as decimal text only when the position moved.
    void Step(DialogWindow& window, Dialog& dialog, std::int32_t change);

private:
    int m_id;
    int m_buddy = 0;
    std::int32_t m_lower = 0;
    std::int32_t m_upper = 100;
    std::int32_t m_position = 0;
};

// While an arrow is held, steps repeat: the first after kRepeatDelay, then every kRepeatInterval.
inline constexpr std::chrono::milliseconds kRepeatDelay{500};
inline constexpr std::chrono::milliseconds kRepeatInterval{100};

// The size of a step after the arrow has been held for that long: 1, then 5 from 2 seconds on,
// then 20 from 5 seconds on.
std::int32_t AcceleratedChange(std::chrono::milliseconds held);

}  // namespace ui::dialog
