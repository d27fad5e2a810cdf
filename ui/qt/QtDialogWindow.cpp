// Building the widgets from the template and turning Qt's events into the dialog's.
#include "ui/qt/QtDialogWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPaintEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <mutex>

#include "ui/qt/QtFrame.h"
#include "ui/qt/QtFrameLink.h"
#include "ui/qt/QtSpinArrows.h"
#include "ui/qt/QtText.h"

namespace ui::qt {
namespace {

QRect ToQRect(const surface::Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

// A check box that takes a click anywhere in its rectangle, as the template draws it; Qt's own
// takes only clicks on the indicator and the caption.
class TemplateCheckBox final : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// "Pictures (*.bmp *.png);;All files (*)".
QString FilterText(std::span<const dialog::FileFilter> filters) {
    QStringList kinds;
    for (const dialog::FileFilter& filter : filters) {
        QStringList patterns;
        for (const std::string& pattern : filter.patterns) patterns << ToQString(pattern);
        kinds << ToQString(filter.name) + QStringLiteral(" (") + patterns.join(' ') + ')';
    }
    return kinds.join(QStringLiteral(";;"));
}

// The local files a drag carries, as the file system names them.
std::vector<std::string> LocalFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    return paths;
}

dialog::BaseUnits UnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    return dialog::BaseUnitsFromFont(metrics.horizontalAdvance(QStringLiteral(
                                         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")),
                                     metrics.height());
}

}  // namespace

QIcon IconFor(dialog::IconHandle icon) {
    QIcon result;
    for (const int size : {16, 32, 48}) {
        const QString path = QStringLiteral(":/icons/%1/%2.png").arg(icon.resource).arg(size);
        if (QFile::exists(path)) result.addFile(path, QSize(size, size));
    }
    return result;
}

QtDialogWindow::QtDialogWindow(dialog::Dialog& dialog) : m_dialog(dialog) {
    // No close or minimise button where the window manager honours the hints, but a maximise
    // button, to give the frames the screen (Qt adds the system-menu hint that goes with it).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMaximizeButtonHint);
    Build(dialog.Template());
    m_dialog.Attach(this);
}

QtDialogWindow::~QtDialogWindow() {
    // Closing waits for work under way: it may hold what its done would have released.
    for (auto& [number, thread] : m_asides) thread.join();
    m_dialog.Attach(nullptr);
}

void QtDialogWindow::RunAside(AsideWork work, std::function<void()> done) {
    struct Progress {
        std::mutex mutex;
        std::condition_variable changed;
        bool goOn = false;
        bool ended = false;
    };
    auto progress = std::make_shared<Progress>();
    const int number = m_nextAside++;
    m_asides.emplace(number, std::thread([this, progress, number, work = std::move(work), done] {
                         work([&progress] {
                             const std::lock_guard lock(progress->mutex);
                             progress->goOn = true;
                             progress->changed.notify_all();
                         });
                         bool wentOn = false;
                         {
                             const std::lock_guard lock(progress->mutex);
                             progress->ended = true;
                             wentOn = progress->goOn;
                             progress->changed.notify_all();
                         }
                         // Posted to this window: the event is dropped should the window be gone
                         // first.
                         if (wentOn)
                             QMetaObject::invokeMethod(
                                 this,
                                 [this, number, done] {
                                     const auto thread = m_asides.find(number);
                                     thread->second.join();
                                     m_asides.erase(thread);
                                     if (m_asides.empty()) unsetCursor();
                                     done();
                                 },
                                 Qt::QueuedConnection);
                     }));
    std::unique_lock lock(progress->mutex);
    progress->changed.wait(lock, [&progress] { return progress->ended || progress->goOn; });
    if (progress->goOn) {
        setCursor(Qt::BusyCursor);
        return;
    }
    lock.unlock();
    m_asides.at(number).join();
    m_asides.erase(number);
    done();
}

void QtDialogWindow::Build(const dialog::DialogTemplate& dialogTemplate) {
    setWindowTitle(ToQString(dialogTemplate.caption));
    const dialog::BaseUnits units = UnitsOf(font());
    const surface::Rect client = dialog::MapDialogRect(dialogTemplate.rect, units);
    // The template's size is where the window starts and the least it may be.
    resize(client.width, client.height);
    setMinimumSize(client.width, client.height);
    m_laidOut = size();

    QWidget* previousTabStop = nullptr;
    for (const dialog::ControlTemplate& control : dialogTemplate.controls) {
        const QString caption = ToQString(control.caption);
        const Qt::Alignment horizontal =
            (control.style & dialog::kAlignRight) ? Qt::AlignRight : Qt::AlignLeft;
        QWidget* widget = nullptr;
        switch (control.kind) {
            case dialog::ControlKind::kPushButton: {
                auto* button = new QPushButton(caption, this);
                button->setDefault((control.style & dialog::kDefaultButton) != 0);
                QObject::connect(button, &QPushButton::clicked, this,
                                 [this, id = control.id] { m_dialog.OnCommand(id); });
                widget = button;
                break;
            }
            case dialog::ControlKind::kCheckBox: {
                auto* box = new TemplateCheckBox(caption, this);
                QObject::connect(box, &QCheckBox::clicked, this,
                                 [this, id = control.id] { m_dialog.OnCommand(id); });
                widget = box;
                break;
            }
            case dialog::ControlKind::kLabel: {
                auto* label = new QLabel(caption, this);
                label->setAlignment(horizontal | Qt::AlignTop);
                widget = label;
                break;
            }
            case dialog::ControlKind::kEdit: {
                auto* field = new QLineEdit(this);
                field->setAlignment(horizontal | Qt::AlignVCenter);
                widget = field;
                break;
            }
            case dialog::ControlKind::kSpin: {
                m_spins.emplace(control.id, dialog::UpDown(control.id));
                auto* arrows = new QtSpinArrows(this, [this, id = control.id](int change) {
                    m_spins.at(id).Step(*this, m_dialog, change);
                });
                m_arrows[control.id] = arrows;
                widget = arrows;
                break;
            }
            case dialog::ControlKind::kFrame:
                widget = new QtFrame(this);
                break;
        }
        widget->setGeometry(ToQRect(dialog::MapDialogRect(control.rect, units)));
        if (control.style & dialog::kTabStop) {
            if (previousTabStop)
                QWidget::setTabOrder(previousTabStop, widget);
            else
                m_firstTabStop = widget;
            previousTabStop = widget;
        } else {
            widget->setFocusPolicy(Qt::NoFocus);
        }
        if (control.id != -1) m_items[control.id] = widget;
        if (auto* frame = dynamic_cast<QtFrame*>(widget)) m_frames.push_back(frame);
    }
    LinkFrames();
}

void QtDialogWindow::LinkFrames() {
    if (m_frames.empty()) return;
    std::stable_sort(m_frames.begin(), m_frames.end(),
                     [](const QtFrame* a, const QtFrame* b) { return a->x() < b->x(); });
    // The status line of the readout, under the frames and as wide as they are together.
    QRect under;
    for (const QtFrame* frame : m_frames) under |= frame->geometry();
    m_readout = new QLabel(this);
    m_readout->setFocusPolicy(Qt::NoFocus);
    m_readout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_readout->setGeometry(under.left(), under.bottom() + 3, under.width(),
                           QFontMetrics(font()).height() + 2);
    m_link = new QtFrameLink(this, m_frames, m_readout);
    m_link->SetMenuCommands([this](QMenu& menu) { AddFrameCommands(menu); });
}

void QtDialogWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The frames share the extra width equally and take all the extra height; the controls on
    // their right keep their size and their distance from the window's right edge. Each move is
    // the difference between two layouts of the template, so no rounding builds up.
    const QSize base = minimumSize();
    const auto share = [&](const QSize& size) {
        return m_frames.empty() ? 0 : (size.width() - base.width()) / int(m_frames.size());
    };
    const int dx = width() - m_laidOut.width(), dy = height() - m_laidOut.height();
    const int grow = share(size()) - share(m_laidOut);
    m_laidOut = size();
    if (dx == 0 && dy == 0) return;
    int frameRight = 0;
    for (const QtFrame* frame : m_frames)
        frameRight = std::max(frameRight, frame->geometry().right());
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow()) continue;
        const auto frame = std::find(m_frames.begin(), m_frames.end(), child);
        QRect at = child->geometry();
        if (frame != m_frames.end()) {
            at.translate(int(frame - m_frames.begin()) * grow, 0);
            at.setSize(at.size() + QSize(grow, dy));
        } else if (child == m_readout) {
            at.translate(0, dy);
            at.setWidth(at.width() + grow * int(m_frames.size()));
        } else if (at.left() > frameRight) {
            at.translate(dx, 0);
        }
        child->setGeometry(at);
    }
    if (m_menuBar) m_menuBar->resize(width(), m_menuBar->height());
}

void QtDialogWindow::SetMenuBar(QMenuBar* bar) {
    if (m_menuBar || !bar) return;
    bar->setParent(this);
    const int height = bar->sizeHint().height();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow()) child->move(child->x(), child->y() + height);
    m_menuBar = bar;
    bar->setGeometry(0, 0, width(), height);
    bar->show();
    // The controls are placed for the grown size already: the resize moves none of them.
    // (Raising the minimum alone may grow the window already.)
    m_laidOut = QSize(width(), this->height() + height);
    setMinimumSize(minimumWidth(), minimumHeight() + height);
    resize(m_laidOut);
}

void QtDialogWindow::AddBeside(QWidget* widget, int top) {
    if (!widget) return;
    // The template's margin on the right, kept on the right of the widget too.
    int right = 0;
    for (const auto& [id, item] : m_items) right = std::max(right, item->geometry().right());
    const int margin = width() - 1 - right;
    widget->setParent(this);
    widget->setGeometry(width(), top, widget->sizeHint().width(), widget->sizeHint().height());
    widget->show();
    const int grow = widget->width() + margin;
    // As for the menu bar: the controls are placed for the grown size already.
    m_laidOut = QSize(width() + grow, height());
    setMinimumSize(minimumWidth() + grow, minimumHeight());
    resize(m_laidOut);
}

void QtDialogWindow::Open() {
    if (m_dialog.OnInitDialog() && m_firstTabStop) m_firstTabStop->setFocus(Qt::TabFocusReason);
}

int QtDialogWindow::RunModal() {
    Open();
    return exec();
}

QWidget* QtDialogWindow::Item(int id) const {
    const auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second;
}

QtFrame* QtDialogWindow::Frame(int id) const {
    return dynamic_cast<QtFrame*>(Item(id));
}

std::string QtDialogWindow::GetItemText(int id) {
    if (auto* field = dynamic_cast<QLineEdit*>(Item(id))) return FromQString(field->text());
    return {};
}

void QtDialogWindow::SetItemText(int id, std::string_view text) {
    if (auto* field = dynamic_cast<QLineEdit*>(Item(id))) field->setText(ToQString(text));
}

int QtDialogWindow::GetCheck(int id) {
    const auto* box = dynamic_cast<QCheckBox*>(Item(id));
    return box && box->isChecked() ? 1 : 0;
}

void QtDialogWindow::SetCheck(int id, int state) {
    if (auto* box = dynamic_cast<QCheckBox*>(Item(id))) box->setChecked(state != 0);
}

void QtDialogWindow::FocusAndSelectAll(int id) {
    QWidget* widget = Item(id);
    if (!widget) return;
    widget->setFocus(Qt::OtherFocusReason);
    if (auto* field = dynamic_cast<QLineEdit*>(widget)) field->selectAll();
}

void QtDialogWindow::SetBuddy(int spinId, int fieldId) {
    QWidget* arrows = Item(spinId);
    auto* field = dynamic_cast<QLineEdit*>(Item(fieldId));
    if (!arrows || !field) return;
    m_spins.at(spinId).SetBuddy(fieldId);
    m_arrows.at(spinId)->WatchArrowKeys(field);
    const QRect buddy = field->geometry();
    const int spinWidth = arrows->width();
    arrows->setGeometry(buddy.x() + buddy.width() - spinWidth, buddy.y(), spinWidth,
                        buddy.height());
    field->setGeometry(buddy.x(), buddy.y(), buddy.width() - spinWidth, buddy.height());
}

void QtDialogWindow::SetRange(int spinId, std::int32_t lower, std::int32_t upper) {
    m_spins.at(spinId).SetRange(lower, upper);
}

surface::DrawingSurface& QtDialogWindow::GetFrame(int id) {
    return *Frame(id);
}

void QtDialogWindow::SetIcon(dialog::IconHandle icon, bool) {
    // Qt keeps one icon with all its sizes; the big and the small one are the same pictures.
    setWindowIcon(IconFor(icon));
}

surface::Size QtDialogWindow::GetIconSize() {
    const int size = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
    return {size, size};
}

void QtDialogWindow::EraseIconBackground() {
    if (m_painter) m_painter->fillRect(rect(), palette().color(QPalette::Window));
}

void QtDialogWindow::DrawIcon(dialog::IconHandle icon, std::int32_t x, std::int32_t y) {
    const surface::Size size = GetIconSize();
    if (m_painter) m_painter->drawPixmap(x, y, IconFor(icon).pixmap(size.width, size.height));
}

void QtDialogWindow::ShowQtMessageBox(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.exec();
}

void QtDialogWindow::ShowMessageBox(std::string_view text) {
    for (const auto& [id, arrows] : m_arrows) arrows->CancelRepeat();
    const QString title = QCoreApplication::applicationName();
    const QString message = ToQString(text);
    if (m_painter) {
        // A modal loop inside a paint event is not allowed; the box follows right after it.
        QTimer::singleShot(0, this, [this, title, message] { m_messageBox(this, title, message); });
        return;
    }
    m_messageBox(this, title, message);
}

void QtDialogWindow::AddFrameCommands(QMenu& menu) {
    for (const dialog::MenuCommand& command : m_dialog.FrameMenu()) {
        // Queued: a file chooser should not open inside the menu's own loop.
        menu.addAction(ToQString(command.caption), this, [this, id = command.id] {
            QTimer::singleShot(0, this, [this, id] { m_dialog.OnCommand(id); });
        });
    }
}

void QtDialogWindow::SetCaption(std::string_view text) {
    setWindowTitle(ToQString(text));
}

QString QtDialogWindow::ShowQtFileDialog(QWidget* parent, bool save, const QString& title,
                                         const QString& filter, const QString& suggested) {
    QFileDialog chooser(parent, title, suggested, filter);
    chooser.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    chooser.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) {
        // A name typed without an extension takes the chosen filter's: "(*.png)" gives "png".
        const auto suffixOf = [](const QString& kind) {
            const qsizetype dot = kind.indexOf(QStringLiteral("(*."));
            return dot < 0 ? QString()
                           : kind.mid(dot + 3).section(QRegularExpression("[ )]"), 0, 0);
        };
        chooser.setDefaultSuffix(suffixOf(filter.section(QStringLiteral(";;"), 0, 0)));
        QObject::connect(&chooser, &QFileDialog::filterSelected, &chooser,
                         [&chooser, suffixOf](const QString& kind) {
                             chooser.setDefaultSuffix(suffixOf(kind));
                         });
    }
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return {};
    return chooser.selectedFiles().first();
}

std::optional<std::string> QtDialogWindow::ChooseFileToOpen(
    std::string_view title, std::span<const dialog::FileFilter> filters) {
    for (const auto& [id, arrows] : m_arrows) arrows->CancelRepeat();
    const QString path = m_fileChooser(this, false, ToQString(title), FilterText(filters), {});
    if (path.isEmpty()) return std::nullopt;
    return QFile::encodeName(path).toStdString();
}

std::optional<std::string> QtDialogWindow::ChooseFileToSave(
    std::string_view title, std::span<const dialog::FileFilter> filters,
    std::string_view suggested) {
    for (const auto& [id, arrows] : m_arrows) arrows->CancelRepeat();
    const QString path = m_fileChooser(this, true, ToQString(title), FilterText(filters),
                                       QFile::decodeName(std::string(suggested).c_str()));
    if (path.isEmpty()) return std::nullopt;
    return QFile::encodeName(path).toStdString();
}

void QtDialogWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!LocalFiles(event->mimeData()).empty()) event->acceptProposedAction();
}

void QtDialogWindow::dropEvent(QDropEvent* event) {
    const std::vector<std::string> paths = LocalFiles(event->mimeData());
    if (paths.empty()) return;
    event->acceptProposedAction();
    // After the drop has finished, so the source is not kept waiting by a display.
    QTimer::singleShot(0, this, [this, paths] { m_dialog.OnDropFiles(paths); });
}

void QtDialogWindow::paintEvent(QPaintEvent* event) {
    // Qt repaints the dialog beneath a control that repaints itself (a button under the mouse,
    // a field getting the focus). Only a paint of the dialog's own area is a paint of the dialog.
    QRegion own = event->region();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible()) own -= child->geometry();
    if (own.isEmpty()) return;
    QPainter painter(this);
    m_painter = &painter;
    m_dialog.OnPaint();
    m_painter = nullptr;
}

void QtDialogWindow::reject() {
    m_dialog.OnCommand(dialog::kIdCancel);
}

}  // namespace ui::qt
