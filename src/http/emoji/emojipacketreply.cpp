/*
 * Reduces a finished network reply to one result code, with the data of a success or the message
 * of a refusal. The constructor does all the work: it checks the transport, then the JSON, then
 * the "code" member, and the first check that fails settles the result.
 */
#include "emoji/emojipacketreply.h"

#include "core/httpclientsupport.h"
#include "core/httpreplyreader.h"
#include "json/jsonaccess.h"

#include <QNetworkReply>

EmojiPacketReply::EmojiPacketReply(QNetworkReply *reply, const QString &logLocation)
{
    const HttpReplyReader reader(reply);
    // deleteLater() frees the reply once control is back in the event loop, so the reader can
    // still use it throughout this constructor.
    reply->deleteLater();
    HttpClientSupport::logFormReply(reader, logLocation);

    const QNetworkReply::NetworkError error = reader.networkError();
    if (error == QNetworkReply::ContentNotFoundError) {
        m_code = kNotFound;
        return;
    }
    // An HTTP error status is no answer either, whatever its body says.
    if (error != QNetworkReply::NoError) {
        m_code = kTransportFailed;
        return;
    }
    Json::Value root;
    if (reader.body().isEmpty() || !JsonAccess::parse(reader.body(), &root) || !root.isObject()) {
        m_code = kNotFound;
        return;
    }
    // A missing code reads as 0.
    const HttpReplyReader::ResultCode judged = HttpReplyReader::judgeCode(
        root, HttpReplyReader::Code, HttpReplyReader::IntegerCode, HttpReplyReader::MissingIsZero);
    if (!judged.ok) {
        m_code = kNotFound;
        return;
    }
    const int code = int(judged.number);
    m_code = code;
    if (code != kSuccess) {
        m_message = JsonAccess::toText(root["msg"]);
        return;
    }
    m_data = root["data"];
}
