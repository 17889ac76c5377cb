/*
 * Answers without a window behind it, so callers need no null check.
 */
#include "absentmainwindow.h"

#include "log/clogmanger.h"

void AbsentMainWindow::openChatWindow(const QString &jid, bool, bool)
{
    IMLOG_WARN << "no main window to open the conversation " << jid;
}

bool AbsentMainWindow::isLoginFinished() const
{
    return false;
}
