#pragma once

#include "forwardsubmessage.h"

#include <QList>
#include <QStringList>

// Body of a merged forward: several messages sent as one.
struct ForwardMessageContent
{
    QString tt;
    QList<ForwardSubMessage> subMsgs;
    QStringList picFileIds;
};

Q_DECLARE_METATYPE(ForwardMessageContent)
