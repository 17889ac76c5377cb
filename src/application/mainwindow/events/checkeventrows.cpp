/*
 * Registers handlers that pass numbered bus events on to the main window's version and database
 * checks.
 */
#include "checkeventrows.h"

#include "baseevent.h"
#include "eventmanager.h"
#include "window/cmainwindownew.h"

namespace {

void rowCheckGrayVersion(BaseEvent *)
{
    CMainWindowNew::instance()->slot_checkGrayVersion();
}

void rowCheckDatabase(BaseEvent *)
{
    CMainWindowNew::instance()->checkDB();
}

} // namespace

bool CheckEventRows::add()
{
    EventManager *bus = EventManager::instance();
    bool added = bus->addMainEventRow(4207, &rowCheckGrayVersion);
    // The &= still calls addMainEventRow after a failure, so one refused row does not keep out the
    // next.
    added &= bus->addMainEventRow(4705, &rowCheckDatabase);
    added &= bus->addMainEventRow(5117, &rowCheckDatabase);
    return added;
}
