// The frames' level the user chose last, kept in Qt's settings (organisation and application
// "quenby", key view/zoom), so that the next start uses it. With nothing stored the frames start
// at the plain Fit, as they always did.
#pragma once

namespace ui::qt {
class QtFrameLink;
}

// Applies the stored level, if any, and stores every level chosen from now on.
void RememberZoom(ui::qt::QtFrameLink& link);
