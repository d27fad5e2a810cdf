// quenby-screenshot [--picture PATH] [--zoom LEVEL] [--point X,Y] [--size WxH | --maximise]
// [--method CODE] [--palette NAME|FILE] [--device] [--palette-list LIST.png]
// [--grid GRID.png [--grid-size WxH] [--click CODE]] OUTPUT.png: opens the dialog as quenby does
// on PATH (./bitmap.bmp by default), waits for its first display and saves a picture of the
// window. LEVEL is a menu name of a zoom ("1:1", "4:1", "Fit, keep shape"), applied about the
// frames' centre; X,Y a point of the right frame whose pixel the readout names. --method CODE
// shows a method first, --palette NAME|FILE gives the palette methods a palette as the chooser
// would (--device: with its device colours), and --palette-list LIST.png also saves the palette
// chooser's list, opened. --grid also opens the window of all methods (1500 x 960 unless
// --grid-size says) and saves it once every method is in; --click then clicks the tile of CODE
// before the dialog is saved. Each window is drawn by itself, so neither covers the other.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "app/MethodGridMenu.h"
#include "app/ProgramWindow.h"
#include "app/QuenbyDlg.h"
#include "halftone/Threads.h"
#include "parallel/ThreadCount.h"
#include "parallel/ThreadPool.h"
#include "pipeline/Display.h"
#include "pipeline/PaletteChoice.h"
#include "resources/QuenbyDialog.h"
#include "ui/grid/QtMethodGrid.h"
#include "ui/qt/QtApplication.h"
#include "ui/qt/QtDialogWindow.h"
#include "ui/qt/QtFrame.h"
#include "ui/qt/QtFrameLink.h"

namespace {

// The methods' pool as quenby makes it, installed for the whole run: declared before the windows,
// it outlives the methods they may still be running.
class InstalledPool {
public:
    explicit InstalledPool(const parallel::ThreadSetting& threads)
        : m_pool(threads.threads,
                 threads.given ? parallel::Sharing::kExact : parallel::Sharing::kYieldToLoad),
          m_scope(&m_pool) {}
    InstalledPool(const InstalledPool&) = delete;
    InstalledPool& operator=(const InstalledPool&) = delete;

private:
    parallel::ThreadPool m_pool;
    halftone::ThreadPoolScope m_scope;
};

struct Options {
    std::optional<view::Zoom> zoom;
    std::optional<QPoint> point;
    std::optional<QSize> size;
    bool maximise = false;
    const char* picture = pipeline::kPicturePath;
    const char* grid = nullptr;
    std::optional<int> click;
    QSize gridSize{1500, 960};
    std::optional<int> method;
    const char* palette = nullptr;
    bool device = false;
    const char* paletteList = nullptr;
    const char* output = nullptr;
};

bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--picture" && hasValue) {
            options.picture = argv[++i];
        } else if (arg == "--zoom" && hasValue) {
            options.zoom = view::ZoomNamed(argv[++i]);
            if (!options.zoom) return false;
        } else if (arg == "--point" && hasValue) {
            int x = 0, y = 0;
            if (std::sscanf(argv[++i], "%d,%d", &x, &y) != 2) return false;
            options.point = QPoint(x, y);
        } else if (arg == "--size" && hasValue) {
            int w = 0, h = 0;
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2) return false;
            options.size = QSize(w, h);
        } else if (arg == "--grid" && hasValue) {
            options.grid = argv[++i];
        } else if (arg == "--grid-size" && hasValue) {
            int w = 0, h = 0;
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2) return false;
            options.gridSize = QSize(w, h);
        } else if (arg == "--click" && hasValue) {
            options.click = std::atoi(argv[++i]);
        } else if (arg == "--method" && hasValue) {
            options.method = std::atoi(argv[++i]);
        } else if (arg == "--palette" && hasValue) {
            options.palette = argv[++i];
        } else if (arg == "--device") {
            options.device = true;
        } else if (arg == "--palette-list" && hasValue) {
            options.paletteList = argv[++i];
        } else if (arg == "--maximise") {
            options.maximise = true;
        } else if (!options.output && !arg.starts_with("--")) {
            options.output = argv[i];
        } else {
            return false;
        }
    }
    return options.output != nullptr && (!options.click || options.grid);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fputs(
            "usage: quenby-screenshot [--picture PATH] [--zoom LEVEL] [--point X,Y] "
            "[--size WxH | --maximise] [--method CODE] [--palette NAME|FILE] [--device] "
            "[--palette-list LIST.png] [--grid GRID.png [--grid-size WxH] [--click CODE]] "
            "OUTPUT.png\n",
            stderr);
        return 2;
    }
    const parallel::ThreadSetting threads = parallel::ThreadsFromEnvironment();
    if (threads.threads == 0) {
        std::fprintf(stderr, "quenby-screenshot: %s\n", threads.error.c_str());
        return 1;
    }
    const InstalledPool pool(threads);
    QApplication qt(argc, argv);
    qt.setApplicationName(QStringLiteral("quenby"));
    ui::qt::QtApplication platform;
    CQuenbyDlg dialog(platform.LoadIcon(resources::kMainIcon), options.picture);
    ui::qt::QtDialogWindow window(dialog);
    AddProgramViews(window, dialog);
    window.Open();
    if (options.size) window.resize(*options.size);
    if (options.maximise)
        window.showMaximized();
    else
        window.show();

    dialog.m_more.device = options.device;
    if (options.palette) {
        pipeline::PaletteChoice palette = pipeline::PaletteOfName(options.palette);
        if (!palette.palette) {
            std::fprintf(stderr, "quenby-screenshot: %s\n", palette.error.c_str());
            return 1;
        }
        dialog.ChoosePalette(std::move(palette.palette));
    }
    if (options.method) {
        if (!pipeline::FindMethod(*options.method)) {
            std::fprintf(stderr, "quenby-screenshot: no method of code %d\n", *options.method);
            return 1;
        }
        dialog.ShowMethod(*options.method);
    }

    // After the first display, so that the frames hold their pictures.
    QTimer::singleShot(800, &window, [&] {
        ui::qt::QtFrameLink* link = window.FrameLink();
        if (options.zoom) link->ZoomAtCentre(*options.zoom);
        if (options.point) link->ShowReadout(*window.Frame(resources::kRightFrame), *options.point);
    });
    int status = 1;
    ui::grid::QtMethodGrid* methods = nullptr;
    QTimer poll;
    QElapsedTimer filling, sinceTick;
    qint64 longest = 0;
    // The widget drawn by itself rather than the screen where it is: another window over it
    // does not show.
    const auto save = [&](QWidget& widget, const char* path) {
        const QPixmap shot = widget.grab();
        std::fprintf(stderr, "%s: \"%s\"\n", path, qPrintable(widget.windowTitle()));
        if (shot.save(QString::fromLocal8Bit(path))) return true;
        std::fprintf(stderr, "quenby-screenshot: cannot write %s\n", path);
        return false;
    };
    const auto saveDialog = [&] {
        const QRect at = window.frameGeometry(), screen = window.screen()->geometry();
        std::fprintf(stderr, "window at %d, %d, %d x %d on a %d x %d screen\n", at.x(), at.y(),
                     at.width(), at.height(), screen.width(), screen.height());
        status = save(window, options.output) ? 0 : 1;
    };
    if (options.grid) {
        QTimer::singleShot(1000, &window, [&] {
            const ui::qt::QtFrameLink& link = *window.FrameLink();
            methods = new ui::grid::QtMethodGrid(
                DialogGridSettings(dialog), link.Viewport().zoom, link.CentrePixel(),
                [&](int code) { dialog.ShowMethod(code); }, &window);
            methods->resize(options.gridSize);
            methods->show();
            filling.start();
            sinceTick.start();
            poll.start(10);
        });
        // The longest the event loop went without turning while the grid filled: how
        // responsive the dialog stayed.
        QObject::connect(&poll, &QTimer::timeout, &window, [&] {
            const qint64 gap = sinceTick.restart();
            longest = std::max(longest, gap);
            if (methods->Running() || methods->Done() < 23) return;
            poll.stop();
            std::fprintf(stderr, "grid filled in %.2f s; the event loop stalled at most %lld ms\n",
                         filling.elapsed() / 1000.0, static_cast<long long>(longest));
            QTimer::singleShot(300, &window, [&] {
                const bool grabbed = save(*methods, options.grid);
                if (options.click) {
                    // As a click on the tile: a press and a release in the same place.
                    ui::qt::QtFrame* tile = methods->TileFrame(*options.click);
                    if (!tile) {
                        std::fprintf(stderr, "quenby-screenshot: no tile of code %d\n",
                                     *options.click);
                        status = 1;
                        return qt.quit();
                    }
                    const QPoint at = tile->rect().center();
                    for (const QEvent::Type type :
                         {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                        QMouseEvent event(
                            type, at, tile->mapToGlobal(at), Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier);
                        QApplication::sendEvent(tile, &event);
                    }
                    // Back to the dialog, as the user would look at it.
                    window.activateWindow();
                }
                QTimer::singleShot(500, &window, [&, grabbed] {
                    saveDialog();
                    if (!grabbed) status = 1;
                    qt.quit();
                });
            });
        });
    }
    // With the grid, the dialog is saved once the grid is in (above).
    if (!options.grid)
        QTimer::singleShot(1500, &window, [&] {
            saveDialog();
            if (!options.paletteList) return qt.quit();
            auto* chooser = window.findChild<QComboBox*>(QStringLiteral("morePalette"));
            if (!chooser) {
                std::fputs("quenby-screenshot: no palette chooser\n", stderr);
                status = 1;
                return qt.quit();
            }
            chooser->showPopup();
            QTimer::singleShot(500, &window, [&, chooser] {
                if (!save(*chooser->view()->window(), options.paletteList)) status = 1;
                chooser->hidePopup();
                qt.quit();
            });
        });
    if (options.grid)
        QTimer::singleShot(120000, &qt, [&] {
            std::fputs("quenby-screenshot: the methods did not finish in 2 minutes\n", stderr);
            status = 1;
            qt.quit();
        });
    qt.exec();
    return status;
}
