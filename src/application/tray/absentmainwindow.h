#pragma once

#include "mainwindowaccess.h"

// The main window the tray hands out until the real one is set: opening a
// conversation only logs a warning, and the login counts as unfinished.
class AbsentMainWindow : public MainWindowAccess
{
public:
    void openChatWindow(const QString &jid, bool serviceNumber, bool show) override;
    bool isLoginFinished() const override;
};
