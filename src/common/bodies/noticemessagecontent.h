#pragma once

#include <QMetaType>
#include <QString>

// Body of a short notice: a name, a title and a text.
struct NoticeMessageContent
{
    // All three texts are HTML-escaped.
    bool fromJson(const QString &body);

    QString t;
    QString c;
    QString n;
};

Q_DECLARE_METATYPE(NoticeMessageContent)
