/*
 * Fills an event from the constructor's arguments and clones it through the same constructor, so a
 * record address in the payload is shared by both events.
 */
#include "baseevent.h"

BaseEvent::BaseEvent(int code, const QByteArray &payload, const QString &target,
                     const QString &source, const QList<qint64> &values, bool flag, bool async)
    : QEvent(EventType)
    , code(code)
    , payload(payload)
    , flag(flag)
    , source(source)
    , target(target)
    , async(async)
    , values(values)
{ }

BaseEvent::~BaseEvent() = default;

BaseEvent *BaseEvent::clone() const
{
    return new BaseEvent(code, payload, target, source, values, flag, async);
}
