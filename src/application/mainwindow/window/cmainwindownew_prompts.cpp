// The prompts the main window holds or opens: the system notice and the
// mobile-app download window.
#include "cmainwindownew.h"

#include "notices/cmobiledownurl.h"
#include "notices/sysmessage.h"
#include "windowplacement.h"

void CMainWindowNew::initPrompts()
{
    m_pSysMessage = std::make_unique<SysMessage>();
    connect(this, &CMainWindowNew::signal_showSysMsg, m_pSysMessage.get(),
            &SysMessage::slot_showMessage);
}

void CMainWindowNew::showMobileDownload()
{
    CMobileDownUrl *download = CMobileDownUrl::instance();
    download->activateWindow();
    if (download->isVisible()) {
        download->showNormal();
    } else {
        WindowPlacement::centreOnMainWindow(download);
        download->show();
    }
}
