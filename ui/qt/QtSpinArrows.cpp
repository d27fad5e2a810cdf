// Mouse and keyboard input of a spin control.
#include "ui/qt/QtSpinArrows.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <chrono>

#include "ui/dialog/UpDown.h"

namespace ui::qt {
namespace {

// Turns a mouse press on either half of the widget, and the Up and Down keys of a watched field,
// into calls of the step function. A press sets m_direction and arms the timer, and Repeat keeps
// it going until CancelRepeat clears both. Keys share the m_held clock but not the timer, because
// the keyboard's own auto-repeat paces them.
int Milliseconds(std::chrono::milliseconds duration) {
    return static_cast<int>(duration.count());
}

}  // namespace

QtSpinArrows::QtSpinArrows(QWidget* parent, StepFunction step)
    : QWidget(parent), m_step(std::move(step)) {
    setFocusPolicy(Qt::NoFocus);
    // Single shot, because the first wait and the later ones differ: each Repeat arms the next.
    m_repeat.setSingleShot(true);
    QObject::connect(&m_repeat, &QTimer::timeout, this, [this] { Repeat(); });
}

void QtSpinArrows::WatchArrowKeys(QWidget* field) {
    field->installEventFilter(this);
}

void QtSpinArrows::CancelRepeat() {
    m_repeat.stop();
    m_direction = 0;
    update();
}

void QtSpinArrows::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    const int half = height() / 2;
    // The lower half takes the odd row: a height of 21 gives 10 and 11.
    const QRect halves[] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
    for (int i = 0; i < 2; ++i) {
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = halves[i];
        const bool pressed = m_direction == (i == 0 ? 1 : -1);
        button.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
        painter.drawControl(QStyle::CE_PushButtonBevel, button);
        QStyleOption arrow = button;
        arrow.rect = halves[i].adjusted(2, 1, -2, -1);
        painter.drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown,
                              arrow);
    }
}

void QtSpinArrows::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_direction = event->position().y() < height() / 2.0 ? 1 : -1;
    m_held.start();
    update();
    // Armed before the step: a message box during the step cancels it again.
    m_repeat.start(Milliseconds(dialog::kRepeatDelay));
    // The first step is exactly one; only repeats scale with the held time.
    m_step(m_direction);
}

void QtSpinArrows::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) CancelRepeat();
}

void QtSpinArrows::Repeat() {
    if (m_direction == 0) return;
    // Armed before the step here too, so a CancelRepeat made during the step still ends the
    // repeating.
    m_repeat.start(Milliseconds(dialog::kRepeatInterval));
    m_step(m_direction * dialog::AcceleratedChange(std::chrono::milliseconds(m_held.elapsed())));
}

bool QtSpinArrows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down)
        return QWidget::eventFilter(watched, event);
    // Auto-repeated presses leave the clock running, so the change follows the whole time the key
    // is down.
    if (!key->isAutoRepeat()) m_held.start();
    const int direction = key->key() == Qt::Key_Up ? 1 : -1;
    // The clock is invalid if an auto-repeat arrives before any first press was seen; that counts
    // as held for 0 ms.
    m_step(direction * dialog::AcceleratedChange(
                           std::chrono::milliseconds(m_held.isValid() ? m_held.elapsed() : 0)));
    // Consumes the key, so the field itself does not act on it.
    return true;
}

}  // namespace ui::qt
