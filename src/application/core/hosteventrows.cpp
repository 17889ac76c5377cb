#include "hosteventrows.h"

#include "baseevent.h"
#include "core/commonfun.h"
#include "eventmanager.h"
#include "inboundpayload.h"
#include "plugindata.h"
#include "pluginids.h"
#include "records/messages/messagedata.h"

#include <QDataStream>
#include <QPixmap>
#include <QSize>
#include <QStringList>

namespace {

void addSubscription(BaseEvent *event)
{
    QString pluginName;
    qint32 code = 0;
    QString subscriber;
    InboundPayload::read(event->payload, pluginName, code, subscriber);
    event->payload
        = InboundPayload::write(PLuginData::addSubscription(pluginName, code, subscriber));
}

void removeSubscription(BaseEvent *event)
{
    QString pluginName;
    qint32 code = 0;
    QString subscriber;
    InboundPayload::read(event->payload, pluginName, code, subscriber);
    event->payload
        = InboundPayload::write(PLuginData::removeSubscription(pluginName, code, subscriber));
}

// The list is the asker's to free. A posted query has nobody to read the
// answer, so it gets none and nothing is allocated.
void answerSubscribers(BaseEvent *event)
{
    if (event->async)
        return;
    QString pluginName;
    qint32 code = 0;
    InboundPayload::read(event->payload, pluginName, code);
    auto *list = new QStringList(PLuginData::subscribers(pluginName, code));
    const qint64 address = qint64(quintptr(list));
    event->payload = InboundPayload::write(address);
    event->values = { address };
}

// The chat panel takes this code as it is; the main program only passes it on.
void forwardToTalkPanel(BaseEvent *event)
{
    auto *forward = new BaseEvent(event->code, event->payload, QLatin1String(PLUGIN_ID_TALKPANEL),
                                  QLatin1String(PLUGIN_ID_MAIN), {}, true, true);
    EventManager::instance()->dispatch(forward);
}

// Saves a designed head picture and answers its path (empty when nothing was
// saved). Picture and size are the sender's copies and are freed here; after a
// short or garbled value no address is taken as one.
void saveHeadPicture(BaseEvent *event)
{
    QString userId;
    QString unused;
    qint64 pictureAddress = 0;
    qint64 sizeAddress = 0;
    QString suffix;
    QDataStream in(event->payload);
    in >> userId >> unused >> pictureAddress >> sizeAddress;
    const bool addressesRead = in.status() == QDataStream::Ok;
    in >> suffix;
    const auto picture = InboundPayload::takeRecord<QPixmap>(addressesRead ? pictureAddress : 0);
    const auto size = InboundPayload::takeRecord<QSize>(addressesRead ? sizeAddress : 0);
    QString saved;
    if (picture && size)
        saved = CommonFun::saveDesignHeadImage(userId, *picture, *size, suffix);
    event->payload = InboundPayload::write(saved);
}

void emptyReply(BaseEvent *event)
{
    event->payload = QByteArray();
}

void readOnly(BaseEvent *) { }

// A message record the main program does not use; it is freed.
void dropMessage(BaseEvent *event)
{
    QString unused;
    qint64 address = 0;
    const bool whole = InboundPayload::read(event->payload, unused, address);
    InboundPayload::takeRecord<MessageData>(whole ? address : 0);
}

void dropMessageRecord(BaseEvent *event)
{
    qint64 address = 0;
    const bool whole = InboundPayload::read(event->payload, address);
    InboundPayload::takeRecord<MessageData>(whole ? address : 0);
}

} // namespace

const QHash<int, HostEventRows::Row> &HostEventRows::rows()
{
    static const QHash<int, Row> table {
        { 4405, &addSubscription },
        { 4406, &removeSubscription },
        { 4407, &answerSubscribers },
        { 4491, &forwardToTalkPanel },
        { 4281, &saveHeadPicture },
        { 4183, &emptyReply },
        { 4187, &readOnly },
        { 4193, &dropMessage },
        { 4195, &readOnly },
        { 4196, &readOnly },
        { 4262, &readOnly },
        { 4345, &dropMessageRecord },
        { 4386, &readOnly },
        { 4387, &readOnly },
        { 4644, &readOnly },
        { 5109, &readOnly },
        { 5112, &readOnly },
        { 5115, &readOnly },
    };
    return table;
}
