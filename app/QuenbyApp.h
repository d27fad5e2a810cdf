// The application object: names the settings key, runs the dialog, and ends with it.
#pragma once

#include "platform/dialog/Dialog.h"

class CQuenbyApp {
public:
    explicit CQuenbyApp(platform::Application& platform) : m_platform(platform) {}

    // Runs the dialog modally and returns false, so the program ends when the dialog does.
    bool InitInstance();

private:
    platform::Application& m_platform;
};
