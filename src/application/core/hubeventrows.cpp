/*
 * Turns inbound events into signals of the hub: a row decodes what it needs from the payload, in
 * the order the sender streamed it, and calls one emit method. rows() maps the event codes to
 * these functions for the event manager. Rows with plain values emit even after a short payload,
 * using the defaults of their variables. Rows that get an address differ in ownership: friend and
 * request records are taken over and freed here, while the photo is only borrowed.
 */
#include "hubeventrows.h"

#include "baseevent.h"
#include "inboundpayload.h"
#include "mainsignalsender.h"

#include <QMap>
#include <QPixmap>

namespace {

MainSignalSender *hub()
{
    return MainSignalSender::instance();
}

void delFriend(BaseEvent *event)
{
    QString id;
    InboundPayload::read(event->payload, id);
    hub()->emitDelFriend(id);
}

void friendInfo(BaseEvent *event)
{
    qint64 address = 0;
    InboundPayload::read(event->payload, address);
    // Ownership is taken before the signal goes out, and the map is freed on return whether or not
    // anyone listens. Address 0 emits nothing, but an empty map is still announced.
    const auto friends = InboundPayload::takeRecord<QMap<QString, FriendData>>(address);
    if (friends)
        hub()->emitFriendInfo(*friends);
}

void friendHead(BaseEvent *event)
{
    QString id;
    QString path;
    // Both values are strings, so swapping them would compile and silently exchange id and path.
    InboundPayload::read(event->payload, id, path);
    hub()->emitFriendHead(id, path);
}

void myProfileReceived(BaseEvent *)
{
    hub()->emitMyProfileReceived();
}

void connectedState(BaseEvent *event)
{
    // With a short payload this stays false, and the connection is reported as lost.
    bool connected = false;
    InboundPayload::read(event->payload, connected);
    hub()->emitIsConnected(connected);
}

// Uses the same signal as connectedState, so listeners need no separate case for this event.
void disconnected(BaseEvent *)
{
    hub()->emitIsConnected(false);
}

// Shares its signal with logout, which passes false.
void login(BaseEvent *)
{
    hub()->emitLoginState(true);
}

void disconnectNet(BaseEvent *event)
{
    bool value = false;
    InboundPayload::read(event->payload, value);
    hub()->emitDisconnect(value);
}

void loggerChanged(BaseEvent *event)
{
    QString deviceId;
    InboundPayload::read(event->payload, deviceId);
    hub()->emitLoggerChanged(deviceId);
}

void noHide(BaseEvent *)
{
    hub()->emitNoHide();
}

void appIconDownloaded(BaseEvent *event)
{
    QString appCode;
    QString iconPath;
    InboundPayload::read(event->payload, appCode, iconPath);
    hub()->emitNotifyDownloadAppIconResult(appCode, iconPath);
}

void serviceIconDownloaded(BaseEvent *event)
{
    QString id;
    QString iconPath;
    InboundPayload::read(event->payload, id, iconPath);
    hub()->emitNotifyDownloadServiceIconResult(id, iconPath);
}

void logout(BaseEvent *)
{
    hub()->emitLoginState(false);
}

void changeSocketError(BaseEvent *)
{
    hub()->emitChangeSocketError();
}

void registerState(BaseEvent *event)
{
    // The type has to match the width that was streamed: qint32 takes exactly four bytes.
    qint32 state = 0;
    InboundPayload::read(event->payload, state);
    hub()->emitNotifyRegisterState(state);
}

void forceLogoutByMobile(BaseEvent *event)
{
    QString platform;
    InboundPayload::read(event->payload, platform);
    hub()->emitForceLogoutByMobile(platform);
}

void accountHasLocked(BaseEvent *)
{
    hub()->emitAccountHasLocked();
}

void conversationOpened(BaseEvent *event)
{
    QString jid;
    InboundPayload::read(event->payload, jid);
    hub()->emitStrToBlock(jid);
}

void favoriteFileProgress(BaseEvent *event)
{
    QString id;
    qint64 done = 0;
    qint64 total = 0;
    // Each counter takes eight bytes, high half first. Read as qint32, a done value of 5 would
    // come out as 0, and the 5 would land in total.
    InboundPayload::read(event->payload, id, done, total);
    hub()->emitFavoriteFileDownloadProgress(id, done, total);
}

void favoriteFileFinished(BaseEvent *event)
{
    QString id;
    bool success = false;
    QString code;
    // The fields have no names in the stream: leaving out the one-byte flag would make the next
    // read take it as part of the string's length.
    InboundPayload::read(event->payload, id, success, code);
    hub()->emitFavoriteFileDownloadFinished(id, success, code);
}

void appInfoChange(BaseEvent *event)
{
    QString text;
    qint32 number = 0;
    InboundPayload::read(event->payload, text, number);
    hub()->emitAppInfoChange(text, number);
}

void loginTip(BaseEvent *event)
{
    QString tip;
    InboundPayload::read(event->payload, tip);
    hub()->emitLoginTip(tip);
}

// The picture stays the sender's: it is shown, never freed here.
void setPhoto(BaseEvent *event)
{
    qint64 address = 0;
    // The address is dereferenced below without an owning pointer to test, so both a failed read
    // and address 0 have to stop here.
    if (!InboundPayload::read(event->payload, address) || address == 0)
        return;
    // Passes a reference to the sender's picture, which must stay alive until this event has been
    // handled; a listener that needs it longer has to copy it.
    hub()->emitSetPhoto(*reinterpret_cast<const QPixmap *>(quintptr(address)));
}

void requestList(BaseEvent *event)
{
    qint64 address = 0;
    InboundPayload::read(event->payload, address);
    // Owned from here and freed on return, as in friendInfo; an empty list still reaches the
    // listeners.
    const auto requests = InboundPayload::takeRecord<QList<RequestData>>(address);
    if (requests)
        hub()->emitReqList(*requests);
}

void missingCallCount(BaseEvent *event)
{
    qint32 count = 0;
    InboundPayload::read(event->payload, count);
    hub()->emitNotifyMissingCallCount(count);
}

// Reports a count of 0 through the signal missingCallCount uses, so one listener both shows and
// clears the number.
void missingCallsSeen(BaseEvent *)
{
    hub()->emitNotifyMissingCallCount(0);
}

void registerUserIdAvailable(BaseEvent *event)
{
    // An unreadable answer counts as not available.
    bool available = false;
    InboundPayload::read(event->payload, available);
    hub()->emitNotifyRegisterUserIDAvailable(available);
}

} // namespace

const QHash<int, HubEventRows::Row> &HubEventRows::rows()
{
    // The event manager searches its own actions before this table and the tray and host tables
    // after it. A code it already has there would never reach a row here, and a code added here
    // hides a tray or host row with the same number.
    static const QHash<int, Row> table {
        { 4101, &delFriend },
        { 4105, &friendInfo },
        { 4107, &friendHead },
        { 4121, &myProfileReceived },
        { 4134, &connectedState },
        { 4194, &disconnected },
        { 4210, &changeSocketError },
        { 4212, &login },
        { 4215, &disconnectNet },
        { 4219, &loggerChanged },
        { 4310, &noHide },
        { 4379, &logout },
        { 4408, &conversationOpened },
        { 4564, &registerState },
        { 4618, &appIconDownloaded },
        { 4624, &serviceIconDownloaded },
        { 4718, &favoriteFileProgress },
        { 4719, &favoriteFileFinished },
        { 4803, &forceLogoutByMobile },
        { 4860, &accountHasLocked },
        { 4171, &appInfoChange },
        { 4175, &loginTip },
        { 4280, &setPhoto },
        { 4400, &requestList },
        { 4559, &missingCallCount },
        { 4560, &missingCallsSeen },
        { 4565, &registerUserIdAvailable },
    };
    return table;
}
