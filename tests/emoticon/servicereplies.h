/*
 * Wraps data in the JSON envelope the emoticon services use, where code 0 means success, and takes
 * endpoint addresses and form bodies apart.
 */
#pragma once

#include "fakeservice.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

// The service stand-in's replies as the emoticon services answer, and the
// parts of the requests they receive.
namespace ServiceReplies {

inline QString hostOf(const QString &url)
{
    return QUrl(url).host();
}

inline QString pathOf(const QString &url)
{
    return QUrl(url).path();
}

inline FakeReply answer(const QJsonObject &data)
{
    return FakeReply::json(QJsonDocument(QJsonObject { { "code", 0 }, { "data", data } })
                               .toJson(QJsonDocument::Compact));
}

inline FakeReply refusal(int code, const QString &message = QStringLiteral("no"))
{
    return FakeReply::json(QJsonDocument(QJsonObject { { "code", code }, { "msg", message } })
                               .toJson(QJsonDocument::Compact));
}

// Reads the body as a URL query. Percent escapes are decoded but a raw '+' stays a plus; a missing
// field gives an empty string.
inline QString formField(const FakeRequest &request, const QString &name)
{
    return QUrlQuery(QString::fromUtf8(request.body)).queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace ServiceReplies
