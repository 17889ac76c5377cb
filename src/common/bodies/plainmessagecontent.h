#pragma once

#include <QMetaType>
#include <QString>

// Body of a plain-text message (content type 1): the text itself, no JSON.
struct PlainMessageContent
{
    // Takes the body as it is; always true.
    bool fromJson(const QString &body);
    QString toJson() const;

    QString text;
};

Q_DECLARE_METATYPE(PlainMessageContent)
