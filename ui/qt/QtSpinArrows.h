// The arrows of a spin control on Qt. The counting is ui::dialog::UpDown's; this widget only turns
// clicks, held buttons and the field's arrow keys into steps.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace ui::qt {

class QtSpinArrows final : public QWidget {
public:
    using StepFunction = std::function<void(int change)>;

    QtSpinArrows(QWidget* parent, StepFunction step);

    // Makes the field's Up and Down keys step too, growing while a key is held.
    void WatchArrowKeys(QWidget* field);
    // Stops a held arrow from repeating (a message box has taken the mouse).
    void CancelRepeat();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Repeat();

    StepFunction m_step;
    QTimer m_repeat;
    QElapsedTimer m_held;  // since the arrow or key went down
    int m_direction = 0;   // +1 up, -1 down, 0 none pressed
};

}  // namespace ui::qt
