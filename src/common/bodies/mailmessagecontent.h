#pragma once

#include <QMetaType>
#include <QString>

// Body of a mail notice.
struct MailMessageContent
{
    // `s` and `a` are HTML-escaped; a send time in milliseconds becomes its
    // local time text.
    bool fromJson(const QString &body);

    QString s;
    QString a;
    QString n;
    QString sd; // send time, "yyyy-MM-dd hh:mm:ss"
    QString eid;
    QString plk;
    QString prlk;
    QString pralk;
    QString ptlk;
};

Q_DECLARE_METATYPE(MailMessageContent)
