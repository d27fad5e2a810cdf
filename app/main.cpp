// quenby [PICTURE]: the dialog, on PICTURE or else on ./bitmap.bmp in the current directory.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "app/QuenbyApp.h"
#include "app/QuenbyDlg.h"
#include "grid/QtMethodGrid.h"
#include "halftone/Threads.h"
#include "parallel/ThreadCount.h"
#include "parallel/ThreadPool.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtDialogWindow.h"

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

int Run(int argc, char** argv) {
    // Qt would abort with a long plugin message; say plainly what is missing and what works
    // instead.
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("QT_QPA_PLATFORM")) {
        std::fputs(
            "quenby: no display to open the dialog on (neither DISPLAY nor WAYLAND_DISPLAY is "
            "set).\n"
            "quenby-render runs the same methods without one, for example:\n"
            "  quenby-render --method 101 bitmap.bmp bitmap-101.bmp\n",
            stderr);
        return 1;
    }
    const parallel::ThreadSetting threads = parallel::ThreadsFromEnvironment();
    if (threads.threads == 0) {
        std::fprintf(stderr, "quenby: %s\n", threads.error.c_str());
        return 1;
    }
    // A count the user gave is taken as it is; the machine's own gives way to other work.
    parallel::ThreadPool pool(threads.threads, threads.given ? parallel::Sharing::kExact
                                                             : parallel::Sharing::kYieldToLoad);
    halftone::UseThreadPool(&pool);
    // Qt takes its own options out of argv; what is left is ours.
    QApplication qt(argc, argv);
    if (argc > 2 || (argc == 2 && argv[1][0] == '-' && argv[1][1] != '\0')) {
        std::fputs("usage: quenby [PICTURE]\n", stderr);
        halftone::UseThreadPool(nullptr);
        return 2;
    }
    platform::qt::QtApplication platform;
    platform.SetWindowHook([](platform::qt::QtDialogWindow& window, platform::Dialog& dialog) {
        if (auto* quenby = dynamic_cast<CQuenbyDlg*>(&dialog)) grid::AddMethodGrid(window, *quenby);
    });
    CQuenbyApp app(platform, argc == 2 ? argv[1] : pipeline::kPicturePath);
    app.InitInstance();
    halftone::UseThreadPool(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // An allocation that fails outside Qt's event loop ends the program with a message, not an
    // abort.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("quenby: not enough memory\n", stderr);
        return 1;
    }
}
