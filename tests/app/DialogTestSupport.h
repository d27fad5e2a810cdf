// Helpers for the dialog tests: a scratch folder to run in, and the frame a display should leave.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/ProcessPicture.h"
#include "surface/MemorySurface.h"
#include "tests/support/TestPictures.h"

namespace ui::dialog {
class MemoryDialogWindow;
}

namespace dialog_testing {

// Makes a fresh folder the current directory for its life, with the picture as ./bitmap.bmp.
class PictureFolder {
public:
    explicit PictureFolder(const testing_support::WorkImage& picture);
    ~PictureFolder();
    PictureFolder(const PictureFolder&) = delete;
    PictureFolder& operator=(const PictureFolder&) = delete;

    void Replace(const testing_support::WorkImage& picture) const;
    void Remove() const;
    void WriteBytes(const std::vector<std::uint8_t>& bytes) const;

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_folder;
};

// 37 x 23: odd, asymmetric, three different channels; stretched to a frame it is enlarged by
// different factors in x and y.
testing_support::WorkImage TestPicture();

// The inner area of a frame of that size: 2 pixels in from every side.
surface::Rect InnerArea(surface::Size frame);

// The inner pixels a frame of that size shows for the picture (./bitmap.bmp unless named): as
// loaded, or processed with settings, stretched to the inner area.
// The render of code, as test expectations name it.
inline pipeline::RenderSpec RenderOf(int code, bool gray = false, std::int32_t levelCount = 0) {
    return {pipeline::FindMethod(code), levelCount, gray};
}

std::vector<surface::Pixel> ExpectedInner(surface::Size frame,
                                          const std::optional<pipeline::RenderSpec>& settings,
                                          const std::string& picture = "./bitmap.bmp");

// The size of the window's right frame, which the left one shares.
surface::Size FrameSize(ui::dialog::MemoryDialogWindow& window);

// The inner pixels the window's frame shows.
std::vector<surface::Pixel> Shown(ui::dialog::MemoryDialogWindow& window, int frame);

// Writes the picture into the current folder as name, a PNG file, and returns name.
std::string WritePng(const std::string& name, const testing_support::WorkImage& picture);

}  // namespace dialog_testing
