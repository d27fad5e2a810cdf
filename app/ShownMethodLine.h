// What the right frame shows, said in words: a line under the frames with the method's caption,
// its levels and its figures against the picture it was given; the method's button marked (bold)
// among the others; and the method in the window's title.
#pragma once

#include <QString>

#include "pipeline/RenderSpec.h"
#include "quality/Figures.h"

class CQuenbyDlg;
class QLabel;

namespace ui::qt {
class QtDialogWindow;
}

// "Bayer RGB N = 6, gray · 7 levels · eye PSNR 23.41 dB · SSIM 0.612 · tone +0.31 · 8 colours ·
// 12 ms" (levels per channel; the time of the whole display); without figures, the caption and
// the levels alone.
QString ShownMethodText(const pipeline::RenderSpec& shown, const quality::Figures* figures,
                        double displaySeconds);

// Adds the line to the window and keeps it, the buttons and the title with the dialog's
// displays. Returns the line.
QLabel* AddShownMethodLine(ui::qt::QtDialogWindow& window, CQuenbyDlg& dialog);
