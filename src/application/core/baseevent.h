#pragma once

#include <QByteArray>
#include <QEvent>
#include <QList>
#include <QString>

// The one event type on the bus (Qt's first user event type). The payload holds
// the arguments written with QDataStream; a record travels as the address of a
// heap copy. The layout is shared with the plug-ins; the destructor releases
// the members only, never a record the payload or the values point to.
class BaseEvent : public QEvent
{
public:
    static constexpr QEvent::Type EventType = QEvent::Type(1000);

    BaseEvent(int code, const QByteArray &payload, const QString &target, const QString &source,
              const QList<qint64> &values = {}, bool flag = true, bool async = false);
    ~BaseEvent() override;

    // A new event with all seven members copied; the payload bytes are shared.
    BaseEvent *clone() const;

    int code;
    QByteArray payload;
    bool flag;
    QString source;
    QString target;
    bool async;
    QList<qint64> values;
};
