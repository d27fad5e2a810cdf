// quenby [PICTURE]: the dialog, on PICTURE or else on ./bitmap.bmp in the current directory.
// quenby --desktop [PICTURE]: as the desktop entry starts it, on PICTURE or else on no picture:
// the window invites the user to open one instead of reading ./bitmap.bmp of wherever it started.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "about/VersionText.h"
#include "app/ProgramWindow.h"
#include "app/QuenbyApp.h"
#include "app/QuenbyDlg.h"
#include "halftone/Threads.h"
#include "parallel/ThreadCount.h"
#include "parallel/ThreadPool.h"
#include "platform/ReplaceFile.h"
#include "ui/qt/QtApplication.h"
#include "ui/qt/QtDialogWindow.h"

namespace {

constexpr const char* kHelp =
    "Usage: quenby [PICTURE]\n"
    "   or: quenby --desktop [PICTURE]\n"
    "Shows PICTURE (./bitmap.bmp when none is named) unchanged on the left and, on the right,\n"
    "after the halftoning method chosen with the dialog's buttons. PICTURE may be any BMP,\n"
    "PNG, JPEG or Netpbm file. quenby-render runs the same methods without a display.\n"
    "\n"
    "      --desktop  as started from the desktop's menu: without PICTURE, open on no picture\n"
    "                 (the window asks for one) instead of ./bitmap.bmp\n"
    "  -h, --help     print this help and exit\n"
    "  -V, --version  print the version and the licence and exit\n"
    "\n"
    "Environment: QUENBY_THREADS sets the number of threads (default: the machine's cores).\n";

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

int Run(int argc, char** argv) {
    // Answered before anything needs a display, so that shells and help2man get them anywhere.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0)) {
        std::fputs(about::VersionText("quenby").c_str(), stdout);
        return 0;
    }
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
    const halftone::ThreadPoolScope poolScope(&pool);
    // Qt takes its own options out of argv; what is left is ours.
    QApplication qt(argc, argv);
    int first = 1;
    const bool desktop = argc > 1 && std::strcmp(argv[1], "--desktop") == 0;
    if (desktop) ++first;
    const int operands = argc - first;
    if (operands > 1 || (operands == 1 && argv[first][0] == '-' && argv[first][1] != '\0')) {
        std::fputs("usage: quenby [--desktop] [PICTURE]\n", stderr);
        return 2;
    }
    ui::qt::QtApplication platform;
    platform.SetWindowHook([](ui::qt::QtDialogWindow& window, ui::dialog::Dialog& dialog) {
        if (auto* quenby = dynamic_cast<CQuenbyDlg*>(&dialog)) AddProgramViews(window, *quenby);
    });
    // From the desktop without a file: no picture rather than whatever the home folder holds.
    CQuenbyApp app(platform, operands == 1 ? argv[first] : desktop ? "" : pipeline::kPicturePath);
    app.InitInstance();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A save into a full or size-limited file system fails with a message, not a silent kill.
    if (const int error = platform::TakeWriteSignalsAsErrors(); error != 0) {
        std::fprintf(stderr, "quenby: %s\n", platform::DescribeError(error).c_str());
        return 1;
    }
    // An allocation that fails outside Qt's event loop ends the program with a message, not an
    // abort.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("quenby: not enough memory\n", stderr);
        return 1;
    }
}
