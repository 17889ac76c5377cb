/*
 * Connects numbered bus events to the main window. add() registers a handler for each number; when
 * an event arrives, its handler unpacks the payload where it needs one and calls the window.
 * Handlers that answer a question replace the payload with the result, so the answer travels back
 * in the same event. The handlers keep no state of their own, and add() also brings in the
 * operation and check rows.
 */
#include "mainwindoweventrows.h"

#include "baseevent.h"
#include "eventmanager.h"
#include "inboundpayload.h"
#include "records/account/loginconfigdata.h"
#include "checkeventrows.h"
#include "operationeventrows.h"
#include "window/cmainwindownew.h"

#include <QDataStream>

namespace {

// Looked up again for each event rather than kept, so registering these rows does not need the
// window.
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
    // The fields are filled in the order listed, so title, url and icon must match the order in
    // which the sender wrote them.
    InboundPayload::read(event->payload, title, url, icon);
    mainWindow()->slot_showFestivalIcon(title, url, icon);
}

void rowLoginConfig(BaseEvent *event)
{
    // The payload holds the record's address as a number, not the record itself; a null result
    // below leaves the login config as it was.
    qint64 address = 0;
    InboundPayload::read(event->payload, address);
    const auto record = InboundPayload::takeRecord<LoginConfigData>(address);
    if (record)
        mainWindow()->setLoginConfig(*record);
}

void rowPresenceStatus(BaseEvent *event)
{
    // The cast fixes the answer at 32 bits, whatever the type behind the status.
    event->payload = InboundPayload::write(qint32(mainWindow()->selectedStatus()));
}

void rowLoginSuccess(BaseEvent *event)
{
    qint32 showType = 0;
    InboundPayload::read(event->payload, showType);
    const auto type = PresenceData::ePcShowType(showType);
    mainWindow()->loginSuccess(type);
}

void rowReportedStatus(BaseEvent *event)
{
    event->payload = InboundPayload::write(qint32(mainWindow()->getReportedStatus()));
}

void rowNotLoggedIn(BaseEvent *event)
{
    event->payload = InboundPayload::write(mainWindow()->isNotLoggedIn());
}

void rowSendLoginStatus(BaseEvent *)
{
    mainWindow()->sendLoginStatus();
}

void rowLoginFailed(BaseEvent *event)
{
    QString code;
    QString text2;
    QString text3;
    QString text4;
    InboundPayload::read(event->payload, code, text2, text3, text4);
    // All four are plain strings passed on by position, so swapping two of them would compile
    // unnoticed.
    mainWindow()->onHttpLoginFailed(code, text2, text3, text4);
}

void rowCloseMainWindow(BaseEvent *)
{
    mainWindow()->closeMainWindow();
}

void rowOpenCampaign(BaseEvent *event)
{
    QString title;
    QString url;
    InboundPayload::read(event->payload, title, url);
    mainWindow()->slot_openProgramers(title, url);
}

void rowEnterpriseRegister(BaseEvent *)
{
    mainWindow()->slot_openEnterpriseRegisterWidget();
}

void rowEnterpriseJoin(BaseEvent *)
{
    mainWindow()->slot_openEnterpriseJoinWidget();
}

void rowUpdateMultiInfo(BaseEvent *)
{
    mainWindow()->updateMultiInfo();
}

} // namespace

bool MainWindowEventRows::add()
{
    EventManager *bus = EventManager::instance();
    bool added = bus->addMainEventRow(4174, &rowLoginConfig);
    // Unlike &&, the &= does not stop at a false result: each later row is still offered to the
    // bus, and one refusal only makes the final answer false.
    added &= bus->addMainEventRow(4176, &rowPresenceStatus);
    added &= bus->addMainEventRow(4177, &rowLoginSuccess);
    added &= bus->addMainEventRow(4198, &rowApplySavedSkin);
    added &= bus->addMainEventRow(4463, &rowReportedStatus);
    added &= bus->addMainEventRow(4464, &rowNotLoggedIn);
    added &= bus->addMainEventRow(4523, &rowShowSkinPicker);
    added &= bus->addMainEventRow(4582, &rowSendLoginStatus);
    added &= bus->addMainEventRow(4603, &rowLoginFailed);
    added &= bus->addMainEventRow(4656, &rowCloseMainWindow);
    added &= bus->addMainEventRow(4658, &rowMaximise);
    added &= bus->addMainEventRow(4659, &rowShowWindow);
    added &= bus->addMainEventRow(4862, &rowOpenCampaign);
    added &= bus->addMainEventRow(4907, &rowEnterpriseRegister);
    added &= bus->addMainEventRow(4908, &rowEnterpriseJoin);
    added &= bus->addMainEventRow(4994, &rowShowFestivalIcon);
    added &= bus->addMainEventRow(5063, &rowUpdateMultiInfo);
    added &= OperationEventRows::add();
    added &= CheckEventRows::add();
    return added;
}
