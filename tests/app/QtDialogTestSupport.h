// Helpers for the dialog tests on real Qt widgets: what a frame paints, and a window opened
// with its message boxes recorded.
#pragma once

#include <QImage>
#include <QStringList>
#include <QWidget>
#include <QtTest>
#include <vector>

#include "tests/app/DialogTestSupport.h"
#include "ui/qt/QtDialogWindow.h"

namespace dialog_testing {

// The inner pixels of a frame (frameSize: the size both frames share) as it paints itself.
inline std::vector<surface::Pixel> ShownInner(QWidget& frame, surface::Size frameSize) {
    const QImage image = frame.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const surface::Rect inner = InnerArea(frameSize);
    std::vector<surface::Pixel> pixels;
    for (int y = inner.y; y < inner.y + inner.height; ++y)
        for (int x = inner.x; x < inner.x + inner.width; ++x) pixels.push_back(image.pixel(x, y));
    return pixels;
}

// Message boxes append their text to messages instead of waiting for a person.
inline void RecordMessages(ui::qt::QtDialogWindow& window, QStringList& messages) {
    window.SetMessageBox(
        [&messages](QWidget*, const QString&, const QString& text) { messages << text; });
}

// Opens and shows the window; whether it was exposed.
inline bool OpenAndShow(ui::qt::QtDialogWindow& window) {
    window.Open();
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

}  // namespace dialog_testing
