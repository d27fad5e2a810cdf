// The main dialog: two frames, twenty method buttons, three level-count fields with spins, the
// gray box and Exit. Every command ends in one display, RunMethod.
//
// The picture is ./bitmap.bmp unless the program was given another, or none (an empty path: the
// program started from the desktop without a file), in which case the frames invite the user to
// open one and no display reads anything until there is one. A file dropped onto the
// window or chosen with "Open picture…" in the frames' context menu replaces it. Every display
// reads it once: the same read gives the left frame, the method and "Save result as…", which
// writes the right frame's picture at full size through the writer of quenby-render.
//
// Reading: a picture whose 24-bit rows exceed the row limit (pipeline::DisplayRowLimit, an
// eighth of the machine's memory) is refused from its header with a message. One larger than
// the wait limit is read aside while the window goes on answering: both frames say what is being
// read, and the display completes when the picture arrives. Displays asked for meanwhile are all
// shown by that read, with the settings asked for last; should the picture have been replaced
// meanwhile, the read is dropped and the new picture is read.
//
// Messages: within one user action (a button, a spin step, Enter, the gray box, or the first
// display at start-up) each message is shown once; repaints until the next action repeat none.
// A repaint that arrives during an action or a display (while a message box is open) starts no
// display of its own: the frames keep what they hold.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "halftone/MethodOptions.h"
#include "pipeline/Display.h"
#include "ui/dialog/Dialog.h"

// The level count a display of settings gives its method (cut as a display cuts it); 0 for a
// method that takes none.
std::int32_t LevelCountOf(const pipeline::RenderSpec& renderSpec);

class CQuenbyDlg : public ui::dialog::Dialog {
public:
    // What the frames say while there is no picture.
    static constexpr char kNoPictureNote[] = "Open a picture or drop one here";

    explicit CQuenbyDlg(ui::dialog::IconHandle icon, std::string picture = pipeline::kPicturePath);

    // The file every display reads, as given.
    const std::string& Picture() const { return m_picture; }
    // "Quenby" for ./bitmap.bmp and for no picture, "NAME — Quenby" for any other picture.
    std::string Caption() const;
    // Makes path the picture, names it in the caption and displays the last method on it.
    void ChoosePicture(std::string path);
    // The file choosers of the frames' menu.
    void OnOpenPicture();
    void OnSaveResult();
    // Writes what the right frame shows, at full size, to path in the format of its extension
    // (PNG for a name without one); a failure is shown as a message. Returns whether it wrote.
    bool SaveResult(std::string path);

    // Pictures with more rows than rowLimit bytes are refused; those with more than waitLimit
    // are read aside.
    void SetReadLimits(std::uint64_t rowLimit, std::uint64_t waitLimit);
    static constexpr std::uint64_t kWaitLimit = std::uint64_t{16} << 20;
    // Whether a picture is being read aside.
    bool Reading() const { return m_reading; }

    // One display of code with the fields' current settings; m_nMethod takes the code.
    void RunMethod(int code);
    // The render of code with the fields as they hold now (the gray box, and the level count of
    // the field that belongs to the code's method) and m_more, uncut; no method for an unknown
    // code. Device colours only for a palette that has them.
    pipeline::RenderSpec RenderOf(int code) const;
    // One user action that shows a method as its button would (codes 100, 200 and 300 too).
    void ShowMethod(int code);
    // Makes palette the palette methods' palette and shows the method shown again, as one user
    // action.
    void ChoosePalette(std::shared_ptr<const halftone::Palette> palette);
    // The same with the palette of a palette file; one that cannot be used keeps the palette
    // there was and shows why (the message names the file). Returns whether it was used.
    bool ChoosePaletteFile(const std::string& path);
    // Asks for a palette file, then ChoosePaletteFile; false when cancelled.
    bool OnChoosePaletteFile();
    // Whether code's level count is m_more's: its method takes one and has no field of its own.
    static bool TakesMoreLevels(int code);
    // Called at the end of every display, in the order added, for views that follow the
    // dialog's settings.
    void AddDisplayObserver(std::function<void()> observer) {
        m_onDisplay.push_back(std::move(observer));
    }
    // What the last display ran, as it was asked (before its counts were cut), and how long it
    // took from reading the picture to drawing the result.
    const pipeline::RenderSpec& Shown() const { return m_shown; }
    double LastDisplaySeconds() const { return m_displaySeconds; }

    void OnGrayscaleClicked();
    void OnDeltaposFsSpin(const ui::dialog::UpDownNotification& notification, int* pResult);
    void OnDeltaposBayerSpin(const ui::dialog::UpDownNotification& notification, int* pResult);
    void OnDeltaposSierraSpin(const ui::dialog::UpDownNotification& notification, int* pResult);
    // Re-check a count outside the accepted range (above it becomes 255, below it 1), then
    // display the row's method: 200, 100 and 300.
    void ApplyFsLevels();
    void ApplyBayerLevels();
    void ApplySierraLevels();

    // Each message once per user action, as described above.
    void ShowMessage(std::string_view text) override;
    bool OnInitDialog() override;
    void OnPaint() override;
    void OnCommand(int id) override;
    void OnDeltapos(const ui::dialog::UpDownNotification& notification, int* pResult) override;
    void OnDropFiles(const std::vector<std::string>& paths) override;
    std::vector<ui::dialog::MenuCommand> FrameMenu() const override;

    ui::dialog::IconHandle m_hIcon;
    std::int32_t m_nBayerLevels = 1;
    std::int32_t m_nFsLevels = 1;
    std::int32_t m_nSierraLevels = 1;
    // The settings of the methods beyond the specified controls, as the "More methods" group
    // holds them: the level count of the methods without a count field of their own, the
    // options, of which each render takes those its method reads, and the palette methods'
    // palette (the first built-in one at first) and device colours.
    struct MoreSettings {
        std::int32_t levelCount = 1;
        halftone::MethodOptions options{};
        std::shared_ptr<const halftone::Palette> palette;
        bool device = false;
    };
    MoreSettings m_more;
    int m_bGrayscale = 0;
    std::int32_t m_nMethod = 101;

protected:
    void DoDataExchange(ui::dialog::DataExchange& dx) override;

private:
    class Busy;
    class UserAction;

    struct Read;

    // Reads the picture for a display, now or aside; Arrived shows it.
    void ReadPicture();
    void Arrived(Read& read);
    // The end of a display, now or when its read arrives: its time, and the observers.
    void DisplayDone();
    void StepLevels(std::int32_t& levels, std::int32_t change);
    void Recheck(std::int32_t& levels, int code);

    std::string m_picture;
    std::uint64_t m_rowLimit = pipeline::DisplayRowLimit();
    std::uint64_t m_waitLimit = kWaitLimit;
    bool m_reading = false;  // a read aside is under way
    // What the right frame shows, at full size, for the save; else why there is none.
    std::unique_ptr<image::CMyDIB> m_result;
    std::string m_noResult;
    pipeline::RenderSpec m_shown;  // what the last display ran, as it was asked
    // When the last display was asked for, and how long it took until it was drawn.
    std::chrono::steady_clock::time_point m_displayStart;
    double m_displaySeconds = 0;
    int m_nBusy = 0;     // actions, displays and message boxes under way
    int m_nActions = 0;  // user actions under way
    std::set<std::string, std::less<>> m_shownMessages;  // since the current action began
    std::vector<std::function<void()>> m_onDisplay;
};
