// The enterprise registration form: opened on request (the login panel's
// link reaches this slot by name); a registration ends in a new login.
#include "cmainwindownew.h"

#include "enterpriseregister.h"
#include "mainwindowlog.h"
#include "windowplacement.h"

void CMainWindowNew::slot_openEnterpriseRegisterForm()
{
    MAINWINDOW_LOG(3) << "entry fun CMainWindowNew::slot_openEnterpriseRegisterForm().";
    auto *form = new EnterpriseRegister(nullptr);
    connect(form, &EnterpriseRegister::signal_loginAgain, this,
            &CMainWindowNew::slot_reloginAfterEnterpriseRegister);
    WindowPlacement::centreOnMainWindow(form);
    form->show();
    form->activateWindow();
}
