/*
 * Base-class bodies for two main-window actions: they only log, and AbsentMainWindow uses them
 * without defining its own.
 */
#include "mainwindowaccess.h"

#include "log/clogmanger.h"
#include "records/feed/dynamicvotecard.h"

void MainWindowAccess::openLaterMessages()
{
    IMLOG_WARN << "no main window to show the messages kept for later";
}

void MainWindowAccess::shareVoteToCircle(const DynamicVoteCard &card)
{
    IMLOG_WARN << "no main window to share the vote " << card.vid;
}
