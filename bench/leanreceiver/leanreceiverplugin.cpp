/*
 * Answers synchronous bus events on the spot by replacing their payload. customEvent() ignores
 * other event types, leaves asynchronous events as they are, and uses the payload built once in
 * the constructor unless answerContact() has already answered.
 */
#include "leanreceiverplugin.h"

#include "baseevent.h"
#include "pluginids.h"
#include "records/contacts/frienddata.h"

#include <QDataStream>

// m_contactHeads is worked out from m_id, so m_id has to stay declared before it.
LeanReceiverPlugin::LeanReceiverPlugin()
    : m_id(QString::fromLatin1(LEAN_RECEIVER_GUID))
    , m_answer(answer())
    , m_contactHeads(m_id == QLatin1String(PLUGIN_ID_TALKCORE)
                         ? qEnvironmentVariable("TOVANE_LEAN_CONTACT_HEADS")
                         : QString())
{
}

bool LeanReceiverPlugin::answerContact(BaseEvent *event) const
{
    if (m_contactHeads.isEmpty() || (event->code != 4157 && event->code != 4339))
        return false;
    // The reply is built apart, as the jid is still to be read from the event's payload.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    if (event->code == 4339) {
        out << false;
    } else {
        QDataStream in(event->payload);
        QString jid;
        in >> jid;
        // The main program copies the record and frees it.
        auto *contact = new FriendData(jid);
        contact->card.photoPath = m_contactHeads + QLatin1Char('/') + jid + QStringLiteral(".png");
        contact->card.version = 1;
        // The record travels as its address in a 64-bit number, which means something only within
        // this process.
        out << qint64(quintptr(contact));
    }
    event->payload = bytes;
    return true;
}

QByteArray LeanReceiverPlugin::answer()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint64(4157);
    return bytes;
}

QWidget *LeanReceiverPlugin::createWidget(QWidget *)
{
    return nullptr;
}

QObject *LeanReceiverPlugin::eventTarget()
{
    return this;
}

void LeanReceiverPlugin::setEventManager(EventManager *)
{
}

QString LeanReceiverPlugin::pluginId()
{
    return m_id;
}

void LeanReceiverPlugin::setGlobalData(AppContext *)
{
}

void LeanReceiverPlugin::customEvent(QEvent *event)
{
    if (event->type() != BaseEvent::EventType)
        return;
    auto *e = static_cast<BaseEvent *>(event);
    if (!e->async && !answerContact(e))
        e->payload = m_answer;
}
