/*
 * Hands the stored zoom level to the frames' link before installing the observer that saves later
 * choices, so restoring a level does not write it back; when ZoomNamed yields nothing, the link
 * keeps its own level.
 */
#include "app/ZoomSetting.h"

#include <QSettings>

#include "ui/qt/QtFrameLink.h"
#include "ui/qt/QtText.h"
#include "view/Zoom.h"

namespace {

constexpr char kKey[] = "view/zoom";

// Not the framework's settings key, under which nothing is ever stored.
QSettings Settings() {
    return QSettings(QStringLiteral("quenby"), QStringLiteral("quenby"));
}

}  // namespace

void RememberZoom(ui::qt::QtFrameLink& link) {
    const QString stored = Settings().value(QLatin1String(kKey)).toString();
    if (const auto zoom = view::ZoomNamed(ui::qt::FromQString(stored))) link.ZoomAtCentre(*zoom);
    link.SetZoomObserver([](view::Zoom zoom) {
        Settings().setValue(QLatin1String(kKey), ui::qt::ToQString(view::ZoomName(zoom)));
    });
}
