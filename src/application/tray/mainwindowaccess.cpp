#include "mainwindowaccess.h"

#include "log/clogmanger.h"

void MainWindowAccess::openLaterMessages()
{
    IMLOG_WARN << "no main window to show the messages kept for later";
}
