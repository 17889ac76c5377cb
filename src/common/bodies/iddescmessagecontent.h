#pragma once

#include <QMetaType>
#include <QString>

// A body of an id and a description.
struct IdDescMessageContent
{
    bool fromJson(const QString &body);
    QString toJson() const;

    QString id;
    QString desc;
};

Q_DECLARE_METATYPE(IdDescMessageContent)
