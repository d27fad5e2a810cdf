// Start-up services.
#include "ui/qt/QtApplication.h"

#include <QCoreApplication>

#include "ui/qt/QtDialogWindow.h"
#include "ui/qt/QtText.h"

namespace ui::qt {

void QtApplication::SetRegistryKey(std::string_view key) {
    // The key names where settings would go; the program writes none.
    QCoreApplication::setOrganizationName(ToQString(key));
}

int QtApplication::DoModal(dialog::Dialog& dialog) {
    QtDialogWindow window(dialog);
    if (m_hook) m_hook(window, dialog);
    return window.RunModal();
}

}  // namespace ui::qt
