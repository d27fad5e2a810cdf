// The line follows the right frame and the readout as the window's layout moves them.
#include "app/ShownMethodLine.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "app/QuenbyDlg.h"
#include "halftone/Threads.h"
#include "pipeline/MethodCodes.h"
#include "pipeline/TakenOptions.h"
#include "pipeline/ToGray.h"
#include "quality/Reference.h"
#include "resources/QuenbyDialog.h"
#include "ui/qt/QtDialogWindow.h"
#include "ui/qt/QtFrame.h"
#include "ui/qt/QtText.h"

namespace {

using ui::qt::QtDialogWindow;
using ui::qt::QtFrame;

// The middle dot takes two bytes in UTF-8, so users of this constant decode it with
// QString::fromUtf8.
constexpr char kDot[] = " \u00b7 ";

// A kept picture as a work image: top-down rows of width x 3 bytes.
std::vector<std::uint8_t> WorkOf(const surface::BottomUpPicture& rows) {
    // The width is widened before it is used as a size, so the byte counts are worked out in
    // std::size_t rather than in 32 bits.
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(rows.width);
    std::vector<std::uint8_t> work(rowBytes * static_cast<std::size_t>(rows.height));
    // Row y comes from stored row height - 1 - y: with height 4, work row 0 copies stored row 3.
    // Only rowBytes of each stride are copied, so padding at the end of a row never reaches the
    // hash or the figures.
    for (std::int32_t y = 0; y < rows.height; ++y)
        std::memcpy(work.data() + static_cast<std::size_t>(y) * rowBytes,
                    rows.bits + static_cast<std::size_t>(rows.height - 1 - y) * rows.stride,
                    rowBytes);
    return work;
}

// FNV-1a, continued from the hash passed in, so two buffers can be chained into one key.
std::uint64_t Hash(const std::vector<std::uint8_t>& bytes, std::uint64_t hash) {
    for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3ull;
    return hash;
}

// Measures the frames' pictures again only when they differ from the last ones measured: every
// repaint is a display, and most repaint what was already there.
class FigureCache {
public:
    // The pointer returned leads into m_figures and holds only until the next call. It is null
    // when a frame has no picture, when the two sizes differ, or when memory runs out.
    const quality::Figures* Measure(const QtFrame& left, const QtFrame& right, bool gray) {
        const surface::BottomUpPicture* input = left.Picture();
        const surface::BottomUpPicture* result = right.Picture();
        if (!input || !result || input->width != result->width || input->height != result->height) {
            m_figures.reset();
            m_key = 0;
            return nullptr;
        }
        try {
            std::vector<std::uint8_t> given = WorkOf(*input);
            const std::vector<std::uint8_t> shown = WorkOf(*result);
            // The key is taken before ToGray overwrites the input copy. The gray flag goes into
            // the starting value, so switching gray alone already calls for a new measurement.
            const std::uint64_t key = Hash(shown, Hash(given, 0xcbf29ce484222325ull ^ gray));
            // The key counts only while figures are held; m_key by itself cannot tell whether
            // anything was measured.
            if (m_figures && key == m_key) return &*m_figures;
            // Against the result's reference (quality/Reference.h), as the grid measures.
            if (gray) pipeline::ToGray(given.data(), input->width, input->height);
            m_figures =
                quality::MeasureAgainstReference(given.data(), shown.data(), input->width,
                                                 input->height, halftone::ThreadPoolInUse());
            m_key = key;
            return &*m_figures;
        } catch (const std::bad_alloc&) {
            // With the figures gone, the old key can no longer match, so the next display tries
            // again.
            m_figures.reset();
            return nullptr;
        }
    }

private:
    std::optional<quality::Figures> m_figures;
    std::uint64_t m_key = 0;
};

// The line cut with an ellipsis where the window is too narrow for it: the space beside Exit is
// the template's, and the whole text stays in the tooltip and in text().
class ElidedLine final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect area = contentsRect();
        // The cut is worked out at each paint from the current width, so a wider label shows more
        // of the text with no state to update.
        painter.drawText(area, static_cast<int>(alignment()),
                         fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

// Keeps the line under the readout, from the right frame's left edge to just before the button
// beside it (Exit), or as wide as the frame.
class LinePlacer final : public QObject {
public:
    // The line is the parent, so the placer is deleted with it. The frame and the readout must not
    // be null, while the button may be. The closing Place() is needed because geometry already set
    // sends no further event.
    LinePlacer(QLabel* line, QWidget* frame, QWidget* readout, QWidget* beside)
        : QObject(line), m_line(line), m_frame(frame), m_readout(readout), m_beside(beside) {
        for (QWidget* watched : {frame, readout, beside})
            if (watched) watched->installEventFilter(this);
        Place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt has already updated the geometry when these events arrive, so Place() reads the new
        // values. The line itself is not watched, so moving it cannot call back here. The base
        // class's result lets the event go on to its widget.
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) Place();
        return QObject::eventFilter(watched, event);
    }

private:
    void Place() {
        const QRect frame = m_frame->geometry();
        // QRect::right() is left + width - 1. A frame at 400 that is 300 wide ends at 699; with
        // the button at 720 the line ends at 713 and is 713 - 400 + 1 = 314 wide. With the button
        // at 600, 593 loses to 699. The geometries compare only if the widgets share a parent.
        const int right =
            m_beside ? std::max(frame.right(), m_beside->geometry().left() - 7) : frame.right();
        m_line->setGeometry(frame.left(), m_readout->geometry().bottom() + 1,
                            right - frame.left() + 1, m_readout->height());
    }

    QLabel* m_line;
    QWidget* m_frame;
    QWidget* m_readout;
    QWidget* m_beside;
};

// Used for both the line and the window title, so the two name the method alike. The level count
// is added only for methods that take one, such as " = 6".
std::string MethodCaption(const pipeline::RenderSpec& shown) {
    const pipeline::MethodInfo* method = shown.method;
    if (!method) return "no method";
    std::string caption(method->caption);
    if (method->TakesLevelCount()) caption += " = " + std::to_string(LevelCountOf(shown));
    return caption + pipeline::OptionsCaption(shown);
}

}  // namespace

QString ShownMethodText(const pipeline::RenderSpec& shown, const quality::Figures* figures,
                        double displaySeconds) {
    QString text = ui::qt::ToQString(MethodCaption(shown));
    if (shown.gray) text += QStringLiteral(", gray");
    // A palette method has colours rather than levels per channel.
    if (const pipeline::MethodInfo* method = shown.method; method && method->NeedsPalette())
        text +=
            QString::fromUtf8(kDot) +
            (shown.palette ? QStringLiteral("%1 palette colours").arg(shown.palette->colours.size())
                           : QStringLiteral("no palette"));
    else if (method)
        text += QString::fromUtf8(kDot) +
                QStringLiteral("%1 levels")
                    .arg(pipeline::ValuesPerChannel(*method, LevelCountOf(shown)));
    // The time is dropped together with the figures, so displaySeconds then goes unused.
    if (!figures) return text;
    // A negative tone prints its own minus sign, so only zero and above get a plus: 0.31 becomes
    // "+0.31". Seconds are turned into whole milliseconds, 0.0124 into "12 ms".
    return text + QString::fromUtf8(kDot) +
           QStringLiteral("eye PSNR %1 dB").arg(figures->eyePsnr, 0, 'f', 2) +
           QString::fromUtf8(kDot) + QStringLiteral("SSIM %1").arg(figures->ssim, 0, 'f', 3) +
           QString::fromUtf8(kDot) +
           QStringLiteral("tone %1%2")
               .arg(figures->tone >= 0 ? QStringLiteral("+") : QString())
               .arg(figures->tone, 0, 'f', 2) +
           QString::fromUtf8(kDot) + QStringLiteral("%1 colours").arg(figures->colours) +
           QString::fromUtf8(kDot) +
           QStringLiteral("vs %1").arg(
               ui::qt::ToQString(quality::ReferenceName(figures->reference))) +
           QString::fromUtf8(kDot) + QStringLiteral("%1 ms").arg(displaySeconds * 1000, 0, 'f', 0);
}

// Returns null, with no observer added, when the window lacks the right frame or the readout;
// title and buttons then stay as they were. Otherwise the window owns the line returned.
QLabel* AddShownMethodLine(QtDialogWindow& window, CQuenbyDlg& dialog) {
    QWidget* frame = window.Item(resources::kRightFrame);
    QWidget* readout = window.Readout();
    if (!frame || !readout) return nullptr;
    auto* line = new ElidedLine(&window);
    line->setObjectName(QStringLiteral("shownMethod"));
    line->setFocusPolicy(Qt::NoFocus);
    line->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    new LinePlacer(line, frame, readout, window.Item(ui::dialog::kIdCancel));
    auto cache = std::make_shared<FigureCache>();
    // The observer shares ownership of the cache, which therefore lasts as long as it does. The
    // window, the dialog and the line are merely referred to and must still exist at each display.
    dialog.AddDisplayObserver([&window, &dialog, line, cache] {
        const pipeline::RenderSpec& shown = dialog.Shown();
        const bool picture = !dialog.Picture().empty();
        const quality::Figures* figures =
            picture ? cache->Measure(*window.Frame(resources::kLeftFrame),
                                     *window.Frame(resources::kRightFrame), shown.gray)
                    : nullptr;
        const QString text =
            picture ? ShownMethodText(shown, figures, dialog.LastDisplaySeconds()) : QString();
        // Displays often repeat what was shown, so the text, like the title and the fonts below,
        // is set only when it differs.
        if (line->text() != text) line->setText(text);
        line->setToolTip(
            text.isEmpty()
                ? QString()
                : text + QStringLiteral("\n\nlevels: output levels per channel; eye PSNR and SSIM: "
                                        "against the picture the method was given, seen from a "
                                        "distance; tone: mean brightness gained; ms: the whole "
                                        "display, reading the picture included"));

        // "photo.png — Bayer RGB 3bit — Quenby"; the caption's own "Quenby" stays last.
        const std::string caption = dialog.Caption();
        // Relies on the caption ending in "Quenby", whose six characters are cut off: "photo.png —
        // Quenby" leaves "photo.png — ", and the method and the name are then appended.
        const std::string prefix = caption.substr(0, caption.size() - std::strlen("Quenby"));
        const QString title =
            picture ? ui::qt::ToQString(prefix + MethodCaption(shown) + " \u2014 Quenby")
                    : ui::qt::ToQString(caption);
        if (window.windowTitle() != title) window.setWindowTitle(title);

        // All the buttons are visited, because the one marked earlier has to lose its bold as the
        // new one gains it. Without a method none stays bold.
        for (const resources::MethodButton& button : resources::MethodButtons()) {
            auto* push = qobject_cast<QPushButton*>(window.Item(button.id));
            // The cast gives null for an absent item as well as for one that is no push button.
            if (!push) continue;
            QFont font = push->font();
            const bool isShown = shown.method && button.code == shown.method->code;
            if (font.bold() == isShown) continue;
            font.setBold(isShown);
            push->setFont(font);
        }
    });
    return line;
}
