#include "mainwindoweventrows.h"

#include "baseevent.h"
#include "eventmanager.h"
#include "inboundpayload.h"
#include "operationeventrows.h"
#include "window/cmainwindownew.h"

namespace {

CMainWindowNew *mainWindow()
{
    return CMainWindowNew::instance();
}

void rowApplySavedSkin(BaseEvent *event)
{
    QString unused;
    InboundPayload::read(event->payload, unused);
    mainWindow()->applySavedSkin();
}

void rowShowSkinPicker(BaseEvent *)
{
    mainWindow()->slot_skinChangeWidgetShow();
}

void rowMaximise(BaseEvent *)
{
    mainWindow()->maxMainWindow();
}

void rowShowWindow(BaseEvent *)
{
    mainWindow()->slot_showMainWindow();
}

void rowShowFestivalIcon(BaseEvent *event)
{
    QString title;
    QString url;
    QString icon;
    InboundPayload::read(event->payload, title, url, icon);
    mainWindow()->slot_showFestivalIcon(title, url, icon);
}

} // namespace

bool MainWindowEventRows::add()
{
    EventManager *bus = EventManager::instance();
    bool added = bus->addMainEventRow(4198, &rowApplySavedSkin);
    added &= bus->addMainEventRow(4523, &rowShowSkinPicker);
    added &= bus->addMainEventRow(4658, &rowMaximise);
    added &= bus->addMainEventRow(4659, &rowShowWindow);
    added &= bus->addMainEventRow(4994, &rowShowFestivalIcon);
    added &= OperationEventRows::add();
    return added;
}
