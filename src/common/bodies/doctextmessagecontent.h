#pragma once

#include <QMetaType>
#include <QString>

// Body of a document text message.
struct DocTextMessageContent
{
    // `t` is HTML-escaped.
    bool fromJson(const QString &body);
    // Writes both texts as held.
    QString toJson() const;

    QString did;
    QString t;
};

Q_DECLARE_METATYPE(DocTextMessageContent)
