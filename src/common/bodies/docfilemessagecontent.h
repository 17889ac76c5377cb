#pragma once

#include <QMetaType>
#include <QString>

// Body of a document-file message.
struct DocFileMessageContent
{
    // `did` is taken only when the body gives one.
    bool fromJson(const QString &body);
    QString toJson() const;

    QString id;
    QString n;
    QString did;
    qint64 sz = 0;
    QString mt;
};

Q_DECLARE_METATYPE(DocFileMessageContent)
