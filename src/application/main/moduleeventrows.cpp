#include "moduleeventrows.h"

#include "corner/cornerpopups.h"
#include "events/mainwindoweventrows.h"
#include "relay/voteeventrows.h"

bool ModuleEventRows::add()
{
    bool added = MainWindowEventRows::add();
    added &= VoteEventRows::add();
    // The corner popups: the tray's host and their own rows.
    added &= CornerPopups::install();
    return added;
}
