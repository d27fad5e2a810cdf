// Start-up.
#include "app/QuenbyApp.h"

#include "app/QuenbyDlg.h"
#include "resources/QuenbyDialog.h"

bool CQuenbyApp::InitInstance() {
    // Named for the framework's sake; nothing is ever stored under it.
    m_platform.SetRegistryKey("Local AppWizard-Generated Applications");
    CQuenbyDlg dlg(m_platform.LoadIcon(resources::kMainIcon), m_picture);
    m_platform.DoModal(dlg);
    return false;
}
