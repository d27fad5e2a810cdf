// quenby-screenshot OUTPUT.png: opens the dialog on ./bitmap.bmp, waits for its first display
// and saves a picture of the window as the screen shows it.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "app/QuenbyDlg.h"
#include "platform/qt/QtApplication.h"
#include "platform/qt/QtDialogWindow.h"
#include "resources/QuenbyDialog.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: quenby-screenshot OUTPUT.png\n", stderr);
        return 2;
    }
    QApplication qt(argc, argv);
    qt.setApplicationName(QStringLiteral("quenby"));
    platform::qt::QtApplication platform;
    CQuenbyDlg dialog(platform.LoadIcon(resources::kMainIcon));
    platform::qt::QtDialogWindow window(dialog);
    window.Open();
    window.show();

    int status = 1;
    QTimer::singleShot(1500, &window, [&] {
        QPixmap shot = window.screen()->grabWindow(window.winId());
        if (shot.isNull()) shot = window.grab();
        const QRect at = window.frameGeometry(), screen = window.screen()->geometry();
        std::fprintf(stderr, "window at %d, %d, %d x %d on a %d x %d screen\n", at.x(), at.y(),
                     at.width(), at.height(), screen.width(), screen.height());
        if (shot.save(QString::fromLocal8Bit(argv[1])))
            status = 0;
        else
            std::fprintf(stderr, "quenby-screenshot: cannot write %s\n", argv[1]);
        qt.quit();
    });
    qt.exec();
    return status;
}
