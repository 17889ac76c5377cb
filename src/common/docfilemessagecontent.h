#pragma once

#include <QMetaType>
#include <QString>

// Body of a document-file message.
struct DocFileMessageContent
{
    QString id;
    QString n;
    QString did;
    qint64 sz = 0;
    QString mt;
};

Q_DECLARE_METATYPE(DocFileMessageContent)
