#pragma once

#include <QMetaType>
#include <QString>

// Body of a personal business card (content type 31).
struct CardcaseMessageContent
{
    bool fromJson(const QString &body);
    QString toJson() const;

    QString fid; // avatar file id
    int sys = 0; // 1: `fid` names one of the built-in avatars
    QString uid;
    QString n;
    QString ec;
};

Q_DECLARE_METATYPE(CardcaseMessageContent)
