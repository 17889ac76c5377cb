#pragma once

#include <QMetaType>
#include <QString>

// Body of a document link.
struct DocLinkMessageContent
{
    // Takes each key only when the body gives it, and never "info"; `n` is
    // HTML-escaped.
    bool fromJson(const QString &body);
    // Writes all seven keys, "info" included.
    QString toJson() const;

    QString n;
    QString sz; // a text here
    QString lk;
    QString info;
    QString did;
    QString cid;
    QString mt;
};

Q_DECLARE_METATYPE(DocLinkMessageContent)
