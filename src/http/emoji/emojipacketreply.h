#pragma once

#include <QString>

#include <json/value.h>

class QNetworkReply;

// A finished reply of the emoji-pack service, read once into the result code
// its clients emit:
//   0  a usable answer: a JSON object whose "code" is 0 or missing;
//   1  the transport failed (connection, time-out or cancel, TLS, proxy, or
//      an HTTP error status other than 404);
//   2  404, an empty body, a body that is not a JSON object, or a "code"
//      that is not an integer;
//   any other value: the service's own "code".
// The reply line is logged ("User: ... Error: ... ResponseBody: ...") and the
// reply is freed.
class EmojiPacketReply
{
public:
    static constexpr int kSuccess = 0;
    static constexpr int kTransportFailed = 1;
    static constexpr int kNotFound = 2;

    EmojiPacketReply(QNetworkReply *reply, const QString &logLocation);

    int code() const { return m_code; }
    // The "data" member of a usable answer; null otherwise.
    const Json::Value &data() const { return m_data; }
    // The "msg" text of a refusal; empty when there is none.
    QString message() const { return m_message; }

private:
    int m_code = kTransportFailed;
    Json::Value m_data;
    QString m_message;
};
