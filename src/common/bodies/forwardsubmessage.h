#pragma once

#include <QMetaType>
#include <QString>

// One message inside a merged forward.
struct ForwardSubMessage
{
    QString ctr;
    QString ctrNn;
    int subtp = 0;
    qint64 ct = 0;
    QString bd;
    QString digest;
    QString spare;
};

Q_DECLARE_METATYPE(ForwardSubMessage)
