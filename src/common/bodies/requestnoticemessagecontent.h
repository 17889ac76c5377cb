#pragma once

#include <QMetaType>
#include <QString>

// Body of a request notice: kind 1 a plain notice, kind 2 a request waiting
// for an answer.
struct RequestNoticeMessageContent
{
    // The notice texts are HTML-escaped.
    bool fromJson(const QString &body);

    int tp = 0;
    QString t;
    QString c;
    QString uid;
    QString n;
    QString requestContent; // "c" of a kind-2 body
    QString p;
    QString reqId;
    QString type;
    int state = 0;
};

Q_DECLARE_METATYPE(RequestNoticeMessageContent)
