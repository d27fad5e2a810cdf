// The default behaviour of a dialog.
#include "ui/dialog/Dialog.h"

#include "ui/dialog/DataExchange.h"

namespace ui::dialog {

bool Dialog::UpdateData(bool saveAndValidate) {
    DataExchange dx(*this, saveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

bool Dialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void Dialog::ShowMessage(std::string_view text) {
    Window().ShowMessageBox(text);
}

void Dialog::OnPaint() {
    Window().DefaultPaint();
}

void Dialog::OnCommand(int id) {
    if (id == kIdCancel) Window().EndDialog(kIdCancel);
}

void Dialog::OnDeltapos(const UpDownNotification&, int* pResult) {
    *pResult = 0;
}

void Dialog::OnDropFiles(const std::vector<std::string>&) {}

std::vector<MenuCommand> Dialog::FrameMenu() const {
    return {};
}

void Dialog::DoDataExchange(DataExchange&) {}

}  // namespace ui::dialog
