#pragma once

#include <QMetaType>
#include <QString>

// Body of an offline file (content type 22).
struct OfflineFileMessageContent
{
    // `src` is true exactly when the body holds the integer 1.
    bool fromJson(const QString &body);
    // Writes `src` as 1 or 0.
    QString toJson() const;

    QString id;
    QString n;
    qint64 sz = 0;
    bool src = false;
};

Q_DECLARE_METATYPE(OfflineFileMessageContent)
