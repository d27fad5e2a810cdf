// The application services on Qt. A QApplication must exist before one is made.
#pragma once

#include <functional>

#include "ui/dialog/Dialog.h"

namespace ui::qt {

class QtDialogWindow;

class QtApplication final : public dialog::Application {
public:
    // Called with each dialog's window once it is built, before the dialog opens: a program adds
    // its own views of the window there.
    using WindowHook = std::function<void(QtDialogWindow& window, dialog::Dialog& dialog)>;
    void SetWindowHook(WindowHook hook) { m_hook = std::move(hook); }

    void SetRegistryKey(std::string_view key) override;
    dialog::IconHandle LoadIcon(int resource) override { return {resource}; }
    int DoModal(dialog::Dialog& dialog) override;

private:
    WindowHook m_hook;
};

}  // namespace ui::qt
