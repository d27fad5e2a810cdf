// The window of every method at once: a tile for the picture as loaded and one for each method of
// the method table with the dialog's level counts, options, palette and gray box, all at one zoom
// and position (pan or zoom one and all follow), each captioned with its method, the options and
// palette it runs with, and its figures. Clicking a tile
// shows its method in the dialog. The methods run on worker threads while the window fills;
// closing it, or a display with other settings, cancels what is still running.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "grid/MethodBatch.h"
#include "view/Viewport.h"

class QComboBox;
class QGridLayout;

namespace ui::qt {
class QtFrame;
class QtFrameLink;
}  // namespace ui::qt

namespace ui::grid {

// What the methods run on and with.
struct GridSettings {
    std::string picture;  // the file, read once per run
    // One render for each method of the table, in its order, all with the same gray choice; the
    // counts as typed, cut as a display cuts them.
    std::vector<pipeline::RenderSpec> renders;
    friend bool operator==(const GridSettings&, const GridSettings&) = default;
};

// The order of the tiles after the original.
enum class SortKey { kTable, kEyePsnr, kSsim, kTone, kColours, kTime };

class QtMethodGrid final : public QWidget {
public:
    // Reads the picture and starts the methods. The tiles start at zoom, with the picture pixel
    // centre in the middle of each (1:1 when zoom is a fit). show runs a method in the dialog.
    QtMethodGrid(const GridSettings& settings, view::Zoom zoom, std::optional<view::Point> centre,
                 std::function<void(int code)> show, QWidget* parent = nullptr);
    ~QtMethodGrid() override;

    // After a display of the dialog: runs the methods again when its picture or settings have
    // changed.
    void FollowDisplay(const GridSettings& settings);
    void SortBy(SortKey key);

    // For tests and the caption: the tiles' frames by code (0 the original), the codes in the
    // order shown, the methods done, and whether renders are still running.
    ui::qt::QtFrame* TileFrame(int code) const;
    std::vector<int> Order() const;
    int Done() const { return m_done; }
    bool Running() const { return !m_batches.empty(); }
    ui::qt::QtFrameLink& Link() const { return *m_link; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Tile {
        int code = 0;
        QWidget* box = nullptr;
        ui::qt::QtFrame* frame = nullptr;
        QLabel* caption = nullptr;
        std::optional<::grid::BatchResult> result;  // figures and time; the pixels are in the frame
    };

    void Start();
    // Reads the picture, shows it and starts the methods; throws std::bad_alloc.
    void StartBatch();
    void Receive(std::uint64_t run, ::grid::BatchResult&& result);
    void Finished(std::uint64_t run);
    void Arrange();
    QString CaptionOf(const Tile& tile) const;

    GridSettings m_settings;
    std::function<void(int)> m_show;
    std::vector<Tile> m_tiles;  // the original first, then the table's order
    ui::qt::QtFrameLink* m_link = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QComboBox* m_sort = nullptr;
    QWidget* m_sheet = nullptr;
    QGridLayout* m_layout = nullptr;
    SortKey m_key = SortKey::kTable;
    int m_done = 0;
    int m_threads = 1;        // the methods the current run has at once
    std::uint64_t m_run = 0;  // counts starts; results of earlier runs are dropped
    std::chrono::steady_clock::time_point m_started;
    bool m_closing = false;
    // By run; the current one last, the others cancelled and waiting for their methods to end.
    std::vector<std::pair<std::uint64_t, std::unique_ptr<::grid::MethodBatch>>> m_batches;
};

}  // namespace ui::grid
