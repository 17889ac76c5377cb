#pragma once

#include <QMetaType>
#include <QString>

// A body of an id and a name.
struct IdNameMessageContent
{
    bool fromJson(const QString &body);
    QString toJson() const;

    QString id;
    QString n;
};

Q_DECLARE_METATYPE(IdNameMessageContent)
