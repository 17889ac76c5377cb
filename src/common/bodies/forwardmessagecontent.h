#pragma once

#include "bodies/forwardsubmessage.h"

#include <QList>
#include <QStringList>

// Body of a merged forward: several messages sent as one.
struct ForwardMessageContent
{
    // Appends the body's sub-messages; `picFileIds` becomes the file ids of
    // their pictures when there are any. A body that cannot be read changes
    // nothing.
    void fromJson(const QString &body);
    QString toJson() const;
    // Copies of the first four sub-messages with their display text set.
    QList<ForwardSubMessage> digestSubMessages() const;

    QString tt;
    QList<ForwardSubMessage> subMsgs;
    QStringList picFileIds;
};

Q_DECLARE_METATYPE(ForwardMessageContent)
