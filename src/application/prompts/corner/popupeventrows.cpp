/*
 * Turns five inbound event codes into calls on the corner popups. Each handler unpacks its payload
 * into local values and calls the popup just when reading succeeds, so a malformed event changes
 * nothing. add() ties the handlers to their codes on the event bus and has to run before those
 * events can reach them.
 */
#include "popupeventrows.h"

#include "avmsgbox.h"
#include "baseevent.h"
#include "eventmanager.h"
#include "filemsgbox.h"
#include "inboundpayload.h"
#include "records/account/traynoticedata.h"
#include "vncmsgbox.h"

namespace {

void rowInvitationWithdrawn(BaseEvent *event)
{
    QString inviterId;
    // Checked first, so instance() is not called when there is no notice to withdraw.
    if (InboundPayload::read(event->payload, inviterId) && AVMsgBox::isShowing())
        AVMsgBox::instance()->cancelInvite(inviterId);
}

void rowCloseFileNotice(BaseEvent *event)
{
    QString id;
    if (InboundPayload::read(event->payload, id))
        FileMsgBox::instance()->closeFileMsgBox(id);
}

void rowRemoteRequestEnded(BaseEvent *event)
{
    qint64 address = 0;
    // A garbled payload names no record: nothing is taken over.
    if (!InboundPayload::read(event->payload, address))
        return;
    // The payload carries the address of a record, and this handler takes the record over. An
    // address must be taken once; an empty result is ignored.
    const auto notice = InboundPayload::takeRecord<TrayNoticeData>(address);
    if (notice)
        VNCMsgBox::instance()->closeRequest(notice->requestId);
}

void rowConferenceInvite(BaseEvent *event)
{
    QString invitationId;
    QString inviterId;
    QString topic;
    QString extra;
    qint32 kind = 0;
    // The arguments are filled in payload order, so their order and types must match what the
    // sender wrote.
    if (InboundPayload::read(event->payload, invitationId, inviterId, topic, extra, kind))
        AVMsgBox::instance()->showConferenceInvite(invitationId, inviterId, topic, extra, kind);
}

void rowCallInvite(BaseEvent *event)
{
    QString invitationId;
    QString callerId;
    qint32 callKind = 0;
    QString extra1;
    QString extra2;
    if (InboundPayload::read(event->payload, invitationId, callerId, callKind, extra1, extra2))
        AVMsgBox::instance()->showCallInvite(invitationId, callerId, callKind, extra1, extra2);
}

} // namespace

bool PopupEventRows::add()
{
    EventManager *bus = EventManager::instance();
    bool added = bus->addMainEventRow(4346, &rowInvitationWithdrawn);
    // Unlike &&, this operator still makes the call after a refusal: if 4346 is refused, the other
    // four rows are tried and the result is false.
    added &= bus->addMainEventRow(4347, &rowCloseFileNotice);
    added &= bus->addMainEventRow(4573, &rowRemoteRequestEnded);
    added &= bus->addMainEventRow(4865, &rowConferenceInvite);
    added &= bus->addMainEventRow(4962, &rowCallInvite);
    return added;
}
