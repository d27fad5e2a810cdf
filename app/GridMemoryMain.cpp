// quenby-grid-memory PICTURE | WIDTHxHEIGHT: opens the All-methods grid on PICTURE (or on a
// photo-like picture of that size, made here and removed after) with the dialog's settings,
// waits until every tile is filled, and prints the time that took and the process's peak
// memory. bench/grid-memory runs it offscreen; QUENBY_THREADS sets the threads as for quenby.
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/MethodGridMenu.h"
#include "app/QuenbyDlg.h"
#include "halftone/Threads.h"
#include "parallel/ThreadCount.h"
#include "parallel/ThreadPool.h"
#include "resources/QuenbyDialog.h"
#include "ui/grid/QtMethodGrid.h"

namespace {

void PutLittle(std::vector<char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char(value >> 8 * i));
}

// Smooth colour with grain, so that the results hold as many colours as a photograph's do; the
// same bytes on every run. A 24-bit BMP; false when it cannot be written.
bool WritePhotoLike(const std::string& path, std::int32_t width, std::int32_t height) {
    const std::uint32_t stride = (std::uint32_t(width) * 3 + 3) & ~3u;
    std::vector<char> file;
    file.reserve(54 + std::size_t(stride) * height);
    file.push_back('B');
    file.push_back('M');
    PutLittle(file, 54 + stride * std::uint32_t(height), 4);
    PutLittle(file, 0, 4);
    PutLittle(file, 54, 4);
    PutLittle(file, 40, 4);
    PutLittle(file, std::uint32_t(width), 4);
    PutLittle(file, std::uint32_t(height), 4);
    PutLittle(file, 1, 2);
    PutLittle(file, 24, 2);
    for (int i = 0; i < 6; ++i) PutLittle(file, 0, 4);
    std::uint32_t seed = 1;
    const auto grain = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return int(seed >> 16 & 31) - 16;
    };
    const auto clamp = [](int v) { return char(v < 0 ? 0 : v > 255 ? 255 : v); };
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            file.push_back(clamp(int(128 + 100 * std::sin(9 * u + 4 * v)) + grain()));
            file.push_back(clamp(int(255 * v) + grain()));
            file.push_back(clamp(int(255 * u * (1 - v / 2)) + grain()));
        }
        file.resize(file.size() + stride - std::uint32_t(width) * 3, 0);
    }
    std::ofstream out(path, std::ios::binary);
    out.write(file.data(), std::streamsize(file.size()));
    out.close();
    return bool(out);
}

std::optional<std::pair<std::int32_t, std::int32_t>> SizeOf(const std::string& text) {
    int width = 0, height = 0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &rest) != 2 || width < 1 ||
        height < 1 || width > 30000 || height > 30000)
        return std::nullopt;
    return std::pair{width, height};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: quenby-grid-memory PICTURE | WIDTHxHEIGHT\n", stderr);
        return 2;
    }
    const parallel::ThreadSetting threads = parallel::ThreadsFromEnvironment();
    if (threads.threads == 0) {
        std::fprintf(stderr, "quenby-grid-memory: %s\n", threads.error.c_str());
        return 1;
    }
    std::string picture = argv[1];
    std::string made;
    if (const auto size = SizeOf(picture)) {
        made = (std::filesystem::temp_directory_path() /
                ("quenby-grid-memory-" + std::to_string(::getpid()) + ".bmp"))
                   .string();
        if (!WritePhotoLike(made, size->first, size->second)) {
            std::fprintf(stderr, "quenby-grid-memory: %s: cannot be written\n", made.c_str());
            std::filesystem::remove(made);
            return 1;
        }
        picture = made;
    }
    parallel::ThreadPool pool(threads.threads, parallel::Sharing::kExact);
    const halftone::ThreadPoolScope poolScope(&pool);
    QApplication qt(argc, argv);
    CQuenbyDlg dialog(ui::dialog::IconHandle{resources::kMainIcon});
    ui::grid::GridSettings settings = DialogGridSettings(dialog);
    settings.picture = picture;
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
    if (!made.empty()) std::filesystem::remove(made);

    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) {
        std::perror("quenby-grid-memory: getrusage");
        return 1;
    }
    std::printf("%d of %d methods in %.2f s on %d threads; peak %.1f MiB\n", done, methods, seconds,
                threads.threads, double(usage.ru_maxrss) / 1024);
    return done == methods ? 0 : 1;
}
