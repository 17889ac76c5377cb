#pragma once

#include <QMetaType>
#include <QString>

// Body of a service-number card (content type 32).
struct ServiceVcardMessageContent
{
    bool fromJson(const QString &body);
    QString toJson() const;

    QString fid;
    QString sc; // service-number code
    QString t; // title
};

Q_DECLARE_METATYPE(ServiceVcardMessageContent)
