#pragma once

#include <QMetaType>
#include <QString>

// Body of a vote message (content type 33).
struct VoteMessageContent
{
    bool fromJson(const QString &body);
    QString toJson() const;

    QString uid;
    QString n;
    QString t;
    QString vid;
    bool sm = false;
};

Q_DECLARE_METATYPE(VoteMessageContent)
