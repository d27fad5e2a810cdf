// The application object: names the settings key, runs the dialog on the picture, and ends
// with it.
#pragma once

#include <string>

#include "pipeline/Display.h"
#include "ui/dialog/Dialog.h"

class CQuenbyApp {
public:
    explicit CQuenbyApp(ui::dialog::Application& platform,
                        std::string picture = pipeline::kPicturePath)
        : m_platform(platform), m_picture(std::move(picture)) {}

    // Runs the dialog modally and returns false, so the program ends when the dialog does.
    bool InitInstance();

private:
    ui::dialog::Application& m_platform;
    std::string m_picture;
};
