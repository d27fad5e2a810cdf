// The grid's tiles and its batches of renders.
#include "ui/grid/QtMethodGrid.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <new>

#include "halftone/Threads.h"
#include "image/MyDIB.h"
#include "image/PackPicture.h"
#include "pipeline/Display.h"
#include "pipeline/TakenOptions.h"
#include "quality/Reference.h"
#include "ui/qt/QtDialogWindow.h"
#include "ui/qt/QtFrame.h"
#include "ui/qt/QtFrameLink.h"
#include "ui/qt/QtText.h"

namespace ui::grid {
namespace {

using ui::qt::QtFrame;

// A tile's frame; its picture area is 2 pixels in from every side, as in the dialog.
constexpr int kTileWidth = 260;
constexpr int kTileHeight = 200;
constexpr int kInset = 2;
// 256 by 196 pixels: the tile less the inset on both sides.
constexpr surface::Rect kArea{kInset, kInset, kTileWidth - 2 * kInset, kTileHeight - 2 * kInset};

// Finds the method's render by its code and joins its caption, its level count if it takes one,
// and its options. The count is the one DisplayedRender gives, which StartBatch also runs, so
// caption and picture agree. A code without a render gives an empty title.
QString Title(int code, const GridSettings& settings) {
    if (code == 0) return QStringLiteral("Original");
    for (const pipeline::RenderSpec& render : settings.renders) {
        if (render.method->code != code) continue;
        QString title = ui::qt::ToQString(render.method->caption);
        if (render.method->TakesLevelCount())
            title += QStringLiteral(" = %1").arg(pipeline::DisplayedRender(render).levelCount);
        return title + ui::qt::ToQString(pipeline::OptionsCaption(render));
    }
    return {};
}

// Sorting: a larger key first; the original always leads.
double KeyOf(const ::grid::BatchResult& result, SortKey key) {
    // Measures where less is better are negated, so one descending sort serves them all: a tone of
    // -0.1 gives -0.1 and leads one of 0.3, which gives -0.3.
    switch (key) {
        case SortKey::kEyePsnr:
            return result.figures.eyePsnr;
        case SortKey::kSsim:
            return result.figures.ssim;
        case SortKey::kTone:
            return -std::abs(result.figures.tone);
        case SortKey::kColours:
            return result.figures.colours;
        case SortKey::kTime:
            return -result.seconds;
        case SortKey::kTable:
            break;
    }
    return 0;
}

}  // namespace

QtMethodGrid::QtMethodGrid(const GridSettings& settings, view::Zoom zoom,
                           std::optional<view::Point> centre, std::function<void(int)> show,
                           QWidget* parent)
    : QWidget(parent, Qt::Window), m_settings(settings), m_show(std::move(show)) {
    setWindowTitle(QStringLiteral("All methods"));
    auto* column = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setFormat(QStringLiteral("%v of %m methods"));
    m_progress->setMinimumWidth(
        m_progress->fontMetrics().horizontalAdvance(QStringLiteral("00 of 00 methods")) + 40);
    m_status = new QLabel(this);
    m_sort = new QComboBox(this);
    // The names must stay in the order of SortKey, because the handler below casts the index
    // straight to it: "SSIM" is entry 2 and kSsim is 2.
    for (const char* name : {"Table order", "Eye PSNR", "SSIM", "Tone", "Colours", "Time"})
        m_sort->addItem(QStringLiteral("Sort: %1").arg(QLatin1String(name)));
    // activated comes only from the user's choice, so the setCurrentIndex in SortBy does not call
    // back into it.
    QObject::connect(m_sort, &QComboBox::activated, this,
                     [this](int index) { SortBy(SortKey(index)); });
    bar->addWidget(m_progress);
    bar->addWidget(m_status, 1);
    bar->addWidget(m_sort);
    column->addLayout(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    m_sheet = new QWidget(scroll);
    m_layout = new QGridLayout(m_sheet);
    scroll->setWidget(m_sheet);
    column->addWidget(scroll, 1);

    // Code 0, the original, goes in first. StartBatch, Receive and Arrange all rely on
    // m_tiles.front() being that tile.
    std::vector<int> codes{0};
    for (const pipeline::MethodInfo& method : pipeline::Methods()) codes.push_back(method.code);
    std::vector<QtFrame*> frames;
    for (const int code : codes) {
        Tile tile;
        tile.code = code;
        tile.box = new QWidget(m_sheet);
        auto* stack = new QVBoxLayout(tile.box);
        stack->setContentsMargins(0, 0, 0, 0);
        tile.frame = new QtFrame(tile.box);
        tile.frame->setFixedSize(kTileWidth, kTileHeight);
        tile.frame->setToolTip(code ? QStringLiteral("Click to show it in the dialog") : QString());
        tile.caption = new QLabel(tile.box);
        // A title with many options wraps onto a second line.
        tile.caption->setWordWrap(true);
        // Room for four lines, whatever the text. With every box the same fixed size, a caption
        // that grows when its result arrives does not shift the grid.
        tile.caption->setFixedSize(kTileWidth, 4 * tile.caption->fontMetrics().lineSpacing() + 4);
        tile.caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        stack->setSpacing(2);
        stack->addWidget(tile.frame);
        stack->addWidget(tile.caption);
        tile.box->setFixedSize(kTileWidth, kTileHeight + 2 + tile.caption->height());
        frames.push_back(tile.frame);
        m_tiles.push_back(std::move(tile));
    }
    m_link = new ui::qt::QtFrameLink(this, frames, nullptr);
    // Looks the tile up by its frame, so a click finds the right method however Arrange has
    // reordered m_tiles. The original and an empty m_show are ignored.
    m_link->SetClickHandler([this](QtFrame& frame) {
        for (const Tile& tile : m_tiles)
            if (tile.frame == &frame && tile.code != 0 && m_show) m_show(tile.code);
    });

    // The dialog's zoom (1:1 from a fit) about the pixel at the dialog frames' centre.
    const view::Zoom start = view::IsFit(zoom) ? view::Zoom::k1 : zoom;
    const int block = view::BlockSize(start);
    const view::Point middle = centre.value_or(view::Point{});
    // The offsets put the middle of the chosen pixel's block at the middle of the picture area.
    // For x = 100 and a block of 2 that is 200 + 1 - 128 = 73. A negative offset is possible near
    // the picture's left or top edge.
    m_link->SetViewport({start, view::Zoom::kFit,
                         std::int64_t{middle.x} * block + block / 2 - kArea.width / 2,
                         std::int64_t{middle.y} * block + block / 2 - kArea.height / 2});

    // 1136 by 600 pixels, which Arrange counts as four columns while the layout's spacing is at
    // most 7.
    resize(4 * (kTileWidth + 12) + 48, 2 * (kTileHeight + 60) + 80);
    Arrange();
    Start();
}

QtMethodGrid::~QtMethodGrid() {
    // All are told to stop before the first join, so the batches wind down together and not one
    // after another.
    for (const auto& batch : m_batches) batch.second->Cancel();
    m_batches.clear();  // joins every worker before the tiles go
}

ui::qt::QtFrame* QtMethodGrid::TileFrame(int code) const {
    for (const Tile& tile : m_tiles)
        if (tile.code == code) return tile.frame;
    return nullptr;
}

std::vector<int> QtMethodGrid::Order() const {
    std::vector<int> codes;
    for (const Tile& tile : m_tiles) codes.push_back(tile.code);
    return codes;
}

void QtMethodGrid::FollowDisplay(const GridSettings& settings) {
    if (settings == m_settings || m_closing) return;
    // Stored before Start, which takes the captions, the picture's path and the renders from it.
    m_settings = settings;
    Start();
}

void QtMethodGrid::Start() {
    // The new number comes first: results of the earlier run that are already queued no longer
    // match it, and Receive drops them.
    ++m_run;
    m_done = 0;
    for (const auto& batch : m_batches)
        batch.second->Cancel();                   // they leave when their methods end
    const int methods = int(m_tiles.size()) - 1;  // the original's tile apart
    m_progress->setRange(0, methods);
    m_progress->setValue(0);
    for (Tile& tile : m_tiles) {
        if (tile.code != 0) tile.result.reset();
        tile.caption->setText(CaptionOf(tile));
    }

    // A large picture can exhaust memory while it is loaded or packed. Caught here, the window
    // stays open and gives the reason in its status line.
    try {
        StartBatch();
    } catch (const std::bad_alloc&) {
        m_status->setText(QStringLiteral("not enough memory to run every method on this picture"));
    }
}

void QtMethodGrid::StartBatch() {
    auto input = std::make_shared<::grid::BatchInput>();
    {
        // Gone before the methods start, so that they have its memory.
        image::CMyDIB picture;
        // A file that cannot be loaded ends the run before any batch exists.
        if (!picture.Load(m_settings.picture)) {
            m_status->setText(
                ui::qt::ToQString(m_settings.picture + ": " + picture.GetLastError().message));
            return;
        }
        input->width = picture.GetWidth();
        input->height = picture.GetHeight();
        picture.BitsToWork();
        // The original as the dialog's left frame shows it, the pixels of the stored rows as
        // loaded; the methods read the same copy.
        input->picture = std::make_shared<const surface::PackedPicture>(image::PackPicture(
            picture.GetWork(), input->width, input->height, halftone::ThreadPoolInUse()));
    }
    // The frame and the batch share this one copy through the pointer. It must be handed over
    // before input is moved into the batch below, and Receive takes results only once this frame
    // has a picture.
    m_tiles.front().frame->KeepPicture(kArea, input->picture);
    for (const pipeline::RenderSpec& render : m_settings.renders)
        input->renders.push_back(pipeline::DisplayedRender(render));

    m_threads = ::grid::BatchThreads(halftone::ThreadPoolInUse());
    m_status->setText(QStringLiteral("%1 x %2 on %3 threads")
                          .arg(input->width)
                          .arg(input->height)
                          .arg(m_threads));
    // Taken after loading and packing, so the total shown at the end leaves out reading the file.
    m_started = std::chrono::steady_clock::now();
    // A copy for the callbacks: m_run moves on at the next start or at closing, while these must
    // keep the number they began with.
    const std::uint64_t run = m_run;
    // Results cross to this thread as queued calls; the destructor joins the workers first, so
    // none can post to a grid that has gone.
    m_batches.emplace_back(
        run, std::make_unique<::grid::MethodBatch>(
                 std::move(input), m_threads,
                 [this, run](::grid::BatchResult&& result) {
                     // Held by a shared pointer so that the queued lambda can be copied without
                     // copying the pixels. Receive then moves the result out on the window's
                     // thread.
                     auto shared = std::make_shared<::grid::BatchResult>(std::move(result));
                     QMetaObject::invokeMethod(
                         this, [this, run, shared] { Receive(run, std::move(*shared)); },
                         Qt::QueuedConnection);
                 },
                 [this, run] {
                     // Queued as well, because Finished destroys the batch and so joins its
                     // workers; a worker calling it directly would have to join itself.
                     QMetaObject::invokeMethod(
                         this, [this, run] { Finished(run); }, Qt::QueuedConnection);
                 }));
}

void QtMethodGrid::Receive(std::uint64_t run, ::grid::BatchResult&& result) {
    if (run != m_run) return;
    const auto tile = std::find_if(m_tiles.begin(), m_tiles.end(),
                                   [&](const Tile& t) { return t.code == result.code; });
    if (tile == m_tiles.end() || !m_tiles.front().frame->HasPicture()) return;
    if (result.error.empty()) {
        tile->frame->KeepPicture(kArea, std::move(result.picture));
    } else {
        // The background is filled first, so a picture left by an earlier run does not show behind
        // the error text.
        tile->frame->FillBackground(kArea);
        tile->frame->DrawNote(kArea, result.error);
    }
    // The tile keeps only the figures, time and error; holding the pixels here too would keep them
    // in memory beside the frame.
    result.picture = {};
    tile->result = std::move(result);
    tile->caption->setText(CaptionOf(*tile));
    // A method that failed counts as done as well, so the bar still reaches its maximum and the
    // closing status appears.
    m_progress->setValue(++m_done);
    if (m_done == m_progress->maximum()) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
        m_status->setText(QStringLiteral("%1 methods in %2 s on %3 threads")
                              .arg(m_done)
                              .arg(seconds, 0, 'f', 2)
                              .arg(m_threads));
    }
    // Table order depends on the codes alone, so a new result can move tiles only under the other
    // keys.
    if (m_key != SortKey::kTable) Arrange();
}

// Takes runs of any age, unlike Receive: a cancelled batch stays in m_batches until this call
// removes it. When the window is closing, the last one to go also lets the window be deleted.
void QtMethodGrid::Finished(std::uint64_t run) {
    // Its last worker is leaving: the join is immediate.
    std::erase_if(m_batches, [run](const auto& batch) { return batch.first == run; });
    if (m_closing && m_batches.empty()) deleteLater();
}

QString QtMethodGrid::CaptionOf(const Tile& tile) const {
    const QString title = Title(tile.code, m_settings);
    if (tile.code == 0) return title;
    if (!tile.result) return title + QStringLiteral("\n…");
    if (!tile.result->error.empty())
        return title + QLatin1Char('\n') + ui::qt::ToQString(tile.result->error);
    const quality::Figures& f = tile.result->figures;
    // arg fills the lowest marker number left, not the next one in the text, so the reference name
    // at %7 is given last although it appears before the tone.
    return QStringLiteral("%1\neye PSNR %2 dB  SSIM %3  vs %7\ntone %4  %5 colours  %6 ms")
        .arg(title)
        .arg(f.eyePsnr, 0, 'f', 2)
        .arg(f.ssim, 0, 'f', 3)
        .arg(f.tone, 0, 'f', 2)
        .arg(f.colours)
        .arg(tile.result->seconds * 1000, 0, 'f', 1)
        .arg(ui::qt::ToQString(quality::ReferenceName(f.reference)));
}

void QtMethodGrid::SortBy(SortKey key) {
    m_key = key;
    m_sort->setCurrentIndex(int(key));
    Arrange();
}

void QtMethodGrid::Arrange() {
    const SortKey key = m_key;
    // Sorting starts at the second tile to keep the original in front. Being stable, it leaves
    // tiles with equal keys in the order they already had.
    std::stable_sort(m_tiles.begin() + 1, m_tiles.end(), [key](const Tile& a, const Tile& b) {
        if (key == SortKey::kTable) return a.code < b.code;
        // Tiles still running, or without a result, go last.
        const bool hasA = a.result && a.result->error.empty();
        const bool hasB = b.result && b.result->error.empty();
        // Two tiles without a usable result compare as equal, and one with a result precedes one
        // without. The sort needs this consistency, and KeyOf is then reached only when both
        // results exist.
        if (!hasA || !hasB) return hasA && !hasB;
        return KeyOf(*a.result, key) > KeyOf(*b.result, key);
    });
    // From the window's width: the scroll area has not been laid out yet during a resize.
    const int columns = std::max(1, (width() - 60) / (kTileWidth + m_layout->spacing() + 2));
    // Only takes the boxes out of the layout; they remain children of the sheet and are added
    // again at their new cells. With four columns, tile 5 lands in row 1, column 1.
    for (const Tile& tile : m_tiles) m_layout->removeWidget(tile.box);
    for (std::size_t i = 0; i < m_tiles.size(); ++i)
        m_layout->addWidget(m_tiles[i].box, int(i) / columns, int(i) % columns,
                            Qt::AlignLeft | Qt::AlignTop);
}

void QtMethodGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Arrange();
}

void QtMethodGrid::closeEvent(QCloseEvent* event) {
    // Hidden at once; gone when the methods still running have ended.
    m_closing = true;
    // Makes results that are already queued stale, so none is drawn into a closed window.
    ++m_run;
    for (const auto& batch : m_batches) batch.second->Cancel();
    event->accept();
    // With batches left, deletion is up to Finished. Deleting now would hold the user interface in
    // the destructor's join until the running methods ended.
    if (m_batches.empty()) deleteLater();
}

}  // namespace ui::grid
