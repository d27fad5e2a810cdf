// The application services on Qt. A QApplication must exist before one is made.
#pragma once

#include "platform/dialog/Dialog.h"

namespace platform::qt {

class QtApplication final : public Application {
public:
    void SetRegistryKey(std::string_view key) override;
    IconHandle LoadIcon(int resource) override { return {resource}; }
    int DoModal(Dialog& dialog) override;
};

}  // namespace platform::qt
