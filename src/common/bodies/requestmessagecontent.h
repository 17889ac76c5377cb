#pragma once

#include <QMetaType>
#include <QString>

// Body of a request message.
struct RequestMessageContent
{
    bool fromJson(const QString &body);

    QString reqid;
    QString p;
    QString uid;
    QString n;
    QString cpn;
    QString rs;
    int reservedNumber = 0;
    int au = 0; // sent as decimal text
};

Q_DECLARE_METATYPE(RequestMessageContent)
