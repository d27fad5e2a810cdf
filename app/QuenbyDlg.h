// The main dialog: two frames, twenty method buttons, three level-count fields with spins, the
// gray box and Exit. Every command ends in one display, RunMethod.
//
// Messages: within one user action (a button, a spin step, Enter, the gray box, or the first
// display at start-up) each message is shown once; repaints until the next action repeat none.
// A repaint that arrives during an action or a display (while a message box is open) starts no
// display of its own: the frames keep what they hold.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "platform/dialog/Dialog.h"

class CQuenbyDlg : public platform::Dialog {
public:
    explicit CQuenbyDlg(platform::IconHandle icon);

    // One display of code with the fields' current settings; m_nMethod takes the code.
    void RunMethod(int code);

    void OnGrayscaleClicked();
    void OnDeltaposFsSpin(const platform::UpDownNotification& notification, int* pResult);
    void OnDeltaposBayerSpin(const platform::UpDownNotification& notification, int* pResult);
    void OnDeltaposSierraSpin(const platform::UpDownNotification& notification, int* pResult);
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
    void OnDeltapos(const platform::UpDownNotification& notification, int* pResult) override;

    platform::IconHandle m_hIcon;
    std::int32_t m_nBayerLevels = 1;
    std::int32_t m_nFsLevels = 1;
    std::int32_t m_nSierraLevels = 1;
    int m_bGrayscale = 0;
    std::int32_t m_nMethod = 101;

protected:
    void DoDataExchange(platform::DataExchange& dx) override;

private:
    class Busy;
    class UserAction;

    void StepLevels(std::int32_t& levels, std::int32_t change);
    void Recheck(std::int32_t& levels, int code);

    int m_nBusy = 0;     // actions, displays and message boxes under way
    int m_nActions = 0;  // user actions under way
    std::set<std::string, std::less<>> m_shownMessages;  // since the current action began
};
