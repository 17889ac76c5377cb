#include "leanreceiverplugin.h"

#include "baseevent.h"
#include "pluginids.h"

#include <QDataStream>

LeanReceiverPlugin::LeanReceiverPlugin()
    : m_id(QString::fromLatin1(LEAN_RECEIVER_GUID))
    , m_answer(answer())
{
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
    if (!e->async)
        e->payload = m_answer;
}
