#pragma once

#include <QMetaType>
#include <QString>

// One acknowledgement of an urgent message.
struct DingMsgAckUser
{
    QString userId;
    QString time; // acknowledgement time as text
};

Q_DECLARE_METATYPE(DingMsgAckUser)
