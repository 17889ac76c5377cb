#pragma once

#include <QMetaType>
#include <QString>

// Body of a link message.
struct LinkMessageContent
{
    bool fromJson(const QString &body);
    QString toJson() const;

    QString t; // title
    QString img;
    QString hlk; // link
    QString desc;
};

Q_DECLARE_METATYPE(LinkMessageContent)
