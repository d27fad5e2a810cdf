// quenby-grid-memory PICTURE: opens the All-methods grid on PICTURE with the dialog's settings,
// waits until every tile is filled, and prints the time that took and the process's peak memory.
// Run it offscreen (QT_QPA_PLATFORM=offscreen); QUENBY_THREADS sets the threads as for quenby.
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <cstdio>

#include "app/MethodGridMenu.h"
#include "app/QuenbyDlg.h"
#include "halftone/Threads.h"
#include "parallel/ThreadCount.h"
#include "parallel/ThreadPool.h"
#include "resources/QuenbyDialog.h"
#include "ui/grid/QtMethodGrid.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: quenby-grid-memory PICTURE\n", stderr);
        return 2;
    }
    const parallel::ThreadSetting threads = parallel::ThreadsFromEnvironment();
    if (threads.threads == 0) {
        std::fprintf(stderr, "quenby-grid-memory: %s\n", threads.error.c_str());
        return 1;
    }
    parallel::ThreadPool pool(threads.threads, parallel::Sharing::kExact);
    const halftone::ThreadPoolScope poolScope(&pool);
    QApplication qt(argc, argv);
    CQuenbyDlg dialog(ui::dialog::IconHandle{resources::kMainIcon});
    ui::grid::GridSettings settings = DialogGridSettings(dialog);
    settings.picture = argv[1];
    const int methods = int(settings.renders.size());

    QElapsedTimer clock;
    clock.start();
    // Quitting closes the window, which then deletes itself.
    QPointer grid =
        new ui::grid::QtMethodGrid(settings, view::Zoom::kFit, std::nullopt, [](int) {});
    grid->show();
    double seconds = 0;
    int done = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (grid->Running()) return;
        seconds = double(clock.nsecsElapsed()) / 1e9;
        done = grid->Done();
        qt.quit();
    });
    poll.start(5);
    qt.exec();
    delete grid.data();

    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) {
        std::perror("quenby-grid-memory: getrusage");
        return 1;
    }
    std::printf("%d of %d methods in %.2f s on %d threads; peak %.1f MiB\n", done, methods, seconds,
                threads.threads, double(usage.ru_maxrss) / 1024);
    return done == methods ? 0 : 1;
}
