/*
 * Turns inbound event codes into calls on the tray manager. rows() gives the table from code to
 * handler; a handler unpacks its payload field by field into locals, in the order the fields were
 * written, and passes the values on. Larger data comes as a record address, which takeRecord
 * resolves and the handler tests for null before use. The handlers keep no state between events,
 * so what an event shows or clears depends on its payload, the user's id, the group data and the
 * tray itself.
 */
#include "trayeventrows.h"

#include "baseevent.h"
#include "core/commonfun.h"
#include "inboundpayload.h"
#include "maineventprocess.h"
#include "records/account/traynoticedata.h"
#include "records/contacts/mucdata.h"
#include "records/messages/latermsgdata.h"
#include "records/messages/messagedata.h"
#include "records/services/cservicenumdata.h"
#include "records/urgent/dingmsgdata.h"
#include "records/urgent/dingreplydata.h"
#include "records/urgent/duumsgdata.h"
#include "tray/systemtraymanager.h"




namespace {

SystemTrayManager *tray()
{
    return SystemTrayManager::instance();
}

// Differs from the login row only in the flag passed to showAndroidMsg: false here, true there.
void otherTerminalOffline(BaseEvent *event)
{
    qint32 clientType = 0;
    InboundPayload::read(event->payload, clientType);
    tray()->showAndroidMsg(clientType, false);
}

void otherTerminalLogin(BaseEvent *event)
{
    qint32 clientType = 0;
    InboundPayload::read(event->payload, clientType);
    tray()->showAndroidMsg(clientType, true);
}

// A renamed group keeps the remark its entry shows.
void groupRenamed(BaseEvent *event)
{
    QString groupId;
    QString name;
    InboundPayload::read(event->payload, groupId, name);
    if (MainEventProcess::getMucData(groupId).roomRemarks.isEmpty())
        tray()->updateMucName(groupId, name);
}

// The service number's entry: its id and local icon path (the record's
// second and fifth strings) and the name the event carries.
void serviceChanged(BaseEvent *event)
{
    QString name;
    qint64 address = 0;
    // After a garbled name the address would be read from the name's bytes.
    if (!InboundPayload::read(event->payload, name, address))
        address = 0;
    const auto record = InboundPayload::takeRecord<CServiceNumData>(address);
    if (record)
        tray()->updateServiceName(record->name, record->photoPath, name);
}

void beforeLoginMenu(BaseEvent *)
{
    tray()->initLoginMenu();
}

void connectionTimedOut(BaseEvent *)
{
    tray()->showTimeOutErrorMsg();
}

void connecting(BaseEvent *)
{
    tray()->startLoginIconTimer();
}

void offline(BaseEvent *)
{
    tray()->loginFinished(0);
}

void hideTray(BaseEvent *)
{
    tray()->hide();
}

void showMainWindow(BaseEvent *)
{
    tray()->slot_showMainwindow();
}

void hideTrayQuietly(BaseEvent *)
{
    tray()->hideIcon();
}

// The remark goes before the name: a group with roomRemarks "Team" and roomName "Project" is
// updated to "Team", and to "Project" once the remark is empty.
void groupChanged(BaseEvent *event)
{
    qint64 address = 0;
    InboundPayload::read(event->payload, address);
    const auto group = InboundPayload::takeRecord<MucData>(address);
    if (group)
        tray()->updateMucName(group->roomJid,
                              group->roomRemarks.isEmpty() ? group->roomName : group->roomRemarks);
}

void conversationRead(BaseEvent *event)
{
    QString jid;
    InboundPayload::read(event->payload, jid);
    tray()->slot_removeActJid(jid);
}

// A bare new-message marker: type 12, the time text the box orders rows by.
void newMessageMarker(BaseEvent *event)
{
    QString jid;
    QString time;
    InboundPayload::read(event->payload, jid, time);
    // Only these two fields are set. The rest keep MessageData's defaults, so the tray gets no
    // message text from this event.
    MessageData message;
    message.displayKind = 12;
    message.time = time;
    tray()->showNewMessage(jid, message);
}

// The filled fields decide how much is cleared. Jid "a" with sequence "7" passes both on, jid "a"
// alone passes an empty sequence, and two empty fields pass two empty strings and also dismiss the
// remote popup. The sequence is tested first, so one that comes without a jid still takes the
// first branch.
void messagesRead(BaseEvent *event)
{
    QString jid;
    QString sequence;
    InboundPayload::read(event->payload, jid, sequence);
    if (!sequence.isEmpty()) {
        tray()->delfrdMsgById(jid, sequence);
    } else if (!jid.isEmpty()) {
        tray()->delfrdMsgById(jid, QString());
    } else {
        tray()->delfrdMsgById(QString(), QString());
        tray()->dismissRemotePopup();
    }
}

void remoteNotice(BaseEvent *event)
{
    qint64 address = 0;
    InboundPayload::read(event->payload, address);
    const auto notice = InboundPayload::takeRecord<TrayNoticeData>(address);
    if (notice)
        tray()->showTrayNotice(*notice);
}

// The payload of the urgent-message rows: a flag, a number, a flag, a number
// (the sender's; only the flags matter here) and the record's address.
struct UrgentPayload
{
    bool firstFlag = false;
    qint32 number = 0;
    bool secondFlag = false;
    qint32 number2 = 0;
    qint64 address = 0;
};

// Shared by rows 4816 and 5072, whose payloads hold the same five fields in the same order. The
// reads are sequential, so the order of the arguments is the wire order and must not change.
UrgentPayload readUrgentPayload(const QByteArray &payload)
{
    UrgentPayload urgent;
    // A payload that ends early names no record.
    if (!InboundPayload::read(payload, urgent.firstFlag, urgent.number, urgent.secondFlag,
                              urgent.number2, urgent.address))
        urgent.address = 0;
    return urgent;
}

// A message shows with the first flag set, the second clear, and this user
// (the exact id) among those who have not acknowledged it.
bool showsUrgent(const UrgentPayload &urgent, const UrgentMsgCore &message)
{
    return urgent.firstFlag && !urgent.secondFlag
           && message.unAckUserIds.contains(CommonFun::getCurrentUserId(), Qt::CaseSensitive);
}

void dingMessage(BaseEvent *event)
{
    const UrgentPayload urgent = readUrgentPayload(event->payload);
    // The record is taken before the flags are looked at, so it is taken up even when the message
    // is not shown. Keep that order when adding conditions.
    const auto message = InboundPayload::takeRecord<DingMsgData>(urgent.address);
    if (message && showsUrgent(urgent, *message))
        tray()->showDingMsg(*message);
}

void dingReplies(BaseEvent *event)
{
    bool flag = false;
    // The four numbers are read only to reach the address behind them, then dropped.
    qint32 numbers[4] = {};
    qint64 address = 0;
    if (!InboundPayload::read(event->payload, flag, numbers[0], numbers[1], numbers[2], numbers[3],
                              address))
        address = 0;
    const auto replies = InboundPayload::takeRecord<QList<DingReplyData>>(address);
    // Only the first reply of the list is shown, and first() needs the check for an empty list
    // before it.
    if (replies && !replies->isEmpty())
        tray()->showDingReplyMsg(replies->first());
}

void laterMessages(BaseEvent *event)
{
    qint64 address = 0;
    InboundPayload::read(event->payload, address);
    const auto messages = InboundPayload::takeRecord<QList<LaterMsgData>>(address);
    // Unlike the ding replies, an empty list is passed on; only a missing record stops the call.
    if (messages)
        tray()->showLaterMsgList(*messages);
}

// One message kept for later: its key, text and time.
void laterMessage(BaseEvent *event)
{
    QString key;
    QString text;
    QString time;
    InboundPayload::read(event->payload, key, text, time);
    tray()->showLaterMsg(key, text, time);
}

// A booked live broadcast or meeting is due. The number after the id is the
// sender's own and not passed on.
void bookingDue(BaseEvent *event)
{
    QString id;
    qint32 unused = 0;
    QString title;
    qint32 type = 0;
    qint32 kind = 0;
    qint32 roomType = 0;
    // The unused number still has to be read, or the title and the three numbers after it would be
    // taken from the wrong bytes.
    InboundPayload::read(event->payload, id, unused, title, type, kind, roomType);
    tray()->showLiveAppointTip(id, title, type, kind, roomType);
}

void duuMessage(BaseEvent *event)
{
    const UrgentPayload urgent = readUrgentPayload(event->payload);
    const auto message = InboundPayload::takeRecord<DuuMsgData>(urgent.address);
    // On top of the urgent-message test, a duu message shows only when its category is zero.
    if (message && showsUrgent(urgent, *message) && !message->category)
        tray()->showDuuMsg(*message);
}

void duuAcknowledged(BaseEvent *event)
{
    QString sessionId;
    QString userId;
    bool acknowledged = false;
    qint32 number = 0;
    InboundPayload::read(event->payload, sessionId, userId, acknowledged, number);
    // The event can name another user or carry a cleared flag; the session's widget closes only
    // when this user has acknowledged. The ids are compared exactly, as in showsUrgent().
    if (acknowledged && userId == CommonFun::getCurrentUserId())
        tray()->slot_closeBiuWidget(sessionId);
}

void groupNamed(BaseEvent *event)
{
    QString groupId;
    QString name;
    InboundPayload::read(event->payload, groupId, name);
    // An event without a name falls back to the stored room name. The remark is not consulted
    // here, unlike in the 4148 row: for a group with a remark that row changes nothing, while this
    // one still sets the name.
    if (name.isEmpty())
        name = MainEventProcess::getMucData(groupId).roomName;
    tray()->updateMucName(groupId, name);
}

} // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. A code can have one handler only, but a handler may serve several codes: 4185 and
// 4243 share one, as do 4186 and 4244, and 4442 and 4691.
const QHash<int, TrayEventRows::Row> &TrayEventRows::rows()
{
    static const QHash<int, Row> table {
        { 4098, &otherTerminalOffline },
        { 4099, &otherTerminalLogin },
        { 4148, &groupRenamed },
        { 4170, &serviceChanged },
        { 4173, &beforeLoginMenu },
        { 4184, &connectionTimedOut },
        { 4185, &connecting },
        { 4186, &offline },
        { 4199, &hideTray },
        { 4204, &showMainWindow },
        { 4243, &connecting },
        { 4244, &offline },
        { 4388, &hideTrayQuietly },
        { 4432, &groupChanged },
        { 4442, &conversationRead },
        { 4488, &newMessageMarker },
        { 4520, &messagesRead },
        { 4617, &remoteNotice },
        { 4691, &conversationRead },
        { 4816, &dingMessage },
        { 4818, &dingReplies },
        { 5057, &laterMessage },
        { 5058, &laterMessages },
        { 5064, &bookingDue },
        { 5072, &duuMessage },
        { 5076, &duuAcknowledged },
        { 5105, &groupNamed },
    };
    return table;
}
