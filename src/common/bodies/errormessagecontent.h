#pragma once

#include <QMetaType>
#include <QString>

// Body of an error answer.
struct ErrorMessageContent
{
    bool fromJson(const QString &body);

    int errCode = 0; // sent as decimal text
    QString message;
};

Q_DECLARE_METATYPE(ErrorMessageContent)
