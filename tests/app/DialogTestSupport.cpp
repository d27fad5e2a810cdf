// Scratch folders and expected frames.
#include "tests/app/DialogTestSupport.h"

#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include "image/MyDIB.h"
#include "image/PictureWriter.h"
#include "platform/MemoryFile.h"
#include "resources/QuenbyDialog.h"
#include "tests/support/BmpBuilder.h"
#include "ui/dialog/MemoryDialogWindow.h"

namespace dialog_testing {

namespace fs = std::filesystem;

// The previous directory is saved in the initializer list, before the body changes it, so the
// destructor can go back there. The constructor ends by writing the picture, so the relative path
// ./bitmap.bmp works as soon as the object exists.
PictureFolder::PictureFolder(const testing_support::WorkImage& picture)
    : m_previous(fs::current_path()) {
    // Counts the folders of this process; together with the process id it keeps apart two fixtures
    // in one run and two test programs running at once.
    static std::atomic<int> counter{0};
    m_folder = fs::temp_directory_path() /
               ("quenby-dialog-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids are reused, so a killed run may have left a folder of this name with old files
    // in it.
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    fs::current_path(m_folder);
    Replace(picture);
}

// Leaves the folder before deleting it, since some systems refuse to remove a current directory.
// The error_code overloads report failure without throwing, which a destructor must not do.
PictureFolder::~PictureFolder() {
    std::error_code ignored;
    fs::current_path(m_previous, ignored);
    fs::remove_all(m_folder, ignored);
}

void PictureFolder::Replace(const testing_support::WorkImage& picture) const {
    WriteBytes(testing_support::BuildBmp(picture));
}

void PictureFolder::Remove() const {
    fs::remove(m_folder / "bitmap.bmp");
}

void PictureFolder::WriteBytes(const std::vector<std::uint8_t>& bytes) const {
    testing_support::WriteFile((m_folder / "bitmap.bmp").string(), bytes);
}

testing_support::WorkImage TestPicture() {
    return testing_support::Awkward(37, 23, 7);
}

surface::Rect InnerArea(surface::Size frame) {
    return {2, 2, frame.width - 4, frame.height - 4};
}

// Reads the file when called, so the folder must still hold the picture under test. Only kNoMemory
// throws; other results of ProcessPicture are drawn as they are.
std::vector<surface::Pixel> ExpectedInner(surface::Size frame,
                                          const std::optional<pipeline::RenderSpec>& settings,
                                          const std::string& path) {
    image::CMyDIB picture;
    if (!picture.Load(path)) throw std::runtime_error("no " + path + " to compare with");
    if (settings && pipeline::ProcessPicture(picture, *settings) == pipeline::Applied::kNoMemory)
        throw std::runtime_error("no memory for the method to compare with");
    surface::MemorySurface surface(frame);
    surface.StretchPicture(
        InnerArea(frame), {0, 0, picture.GetWidth(), picture.GetHeight()},
        {picture.GetBits(), picture.GetWidth(), picture.GetHeight(), picture.GetStride()});
    return surface.Pixels(InnerArea(frame));
}

surface::Size FrameSize(ui::dialog::MemoryDialogWindow& window) {
    const surface::Rect client = window.Frame(resources::kRightFrame).GetClientRect();
    return {client.width, client.height};
}

std::vector<surface::Pixel> Shown(ui::dialog::MemoryDialogWindow& window, int frame) {
    return window.Frame(frame).Pixels(InnerArea(FrameSize(window)));
}

std::string WritePng(const std::string& name, const testing_support::WorkImage& picture) {
    platform::MemoryFile bmp(testing_support::BuildBmp(picture));
    image::CMyDIB loaded;
    if (!loaded.Read(bmp)) throw std::runtime_error("cannot load the picture to write");
    const image::EncodedFile png = image::EncodePicture(loaded, image::OutputFormat::kPng);
    testing_support::WriteFile(name, png.bytes);
    return name;
}

}  // namespace dialog_testing
