#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

#include <json/value.h>

// Reads a reply the request session handed over, once, into one outcome:
//  - TransferFailure: no usable answer (network error, time-out, TLS failure,
//    expired login, a body cut short);
//  - HttpFailure: a status other than 200, or none;
//  - BodyFailure: status 200 but the body is empty, not JSON or not an object;
//  - Answered: status 200 with a JSON object, whose code the client then reads.
// Failures carry a clear error text (never the URL, which may hold tickets).
// Nothing here throws; a wrongly typed code is a failure, never success.
class HttpReplyReader
{
public:
    enum Outcome { TransferFailure, HttpFailure, BodyFailure, Answered };
    // The member that holds the service's result code.
    enum CodeKey { Code, ErrCode };
    // Whether a missing or null code counts as 0 (some replies leave it out).
    enum MissingCode { MissingFails, MissingIsZero };

    struct ResultCode
    {
        bool ok = false;
        QString text; // "0", "1000"; empty unless ok
        qint64 number = 0; // for the integer reading; 0 unless ok
        QString error; // why not ok
    };

    // Takes the status, network error, body (readAll) and expired-login mark of
    // a finished reply; the caller still deletes the reply.
    explicit HttpReplyReader(QNetworkReply *reply);
    // A reply given by its parts; status 0 means none.
    HttpReplyReader(int status, const QByteArray &body,
                    QNetworkReply::NetworkError error = QNetworkReply::NoError,
                    const QString &errorString = QString(), bool loginExpired = false);

    Outcome outcome() const { return m_outcome; }
    bool isAnswered() const { return m_outcome == Answered; }
    // Empty when answered.
    QString error() const { return m_error; }

    int status() const { return m_status; }
    QByteArray body() const { return m_body; }
    QString bodyText() const { return QString::fromUtf8(m_body); }
    QNetworkReply::NetworkError networkError() const { return m_networkError; }
    QString networkErrorString() const { return m_networkErrorString; }
    bool isLoginExpired() const { return m_loginExpired; }
    // The reply's object when answered, else null.
    const Json::Value &root() const { return m_root; }

    // The code as text: a JSON integer in decimal or a JSON string as it is,
    // so 0 and "0" both read "0".
    ResultCode codeText(CodeKey key = Code, MissingCode missing = MissingFails) const;
    // The code as an integer: only a JSON integer; a JSON string fails
    // whatever it says.
    ResultCode codeInt(CodeKey key = Code, MissingCode missing = MissingFails) const;

    // codeInt() within the range of an int, which the clients' result signals
    // carry: a larger code (4294967296 would arrive as 0) is a failure.
    ResultCode codeAsInt(CodeKey key = Code, MissingCode missing = MissingFails) const;

    // Answered and the code reads "0" (text) or 0 (integer).
    bool isCodeZeroText(CodeKey key = Code, MissingCode missing = MissingFails) const;
    bool isCodeZeroInt(CodeKey key = Code, MissingCode missing = MissingFails) const;

private:
    void judge();
    ResultCode readCode(CodeKey key, MissingCode missing, bool asText) const;

    int m_status = 0;
    QByteArray m_body;
    QNetworkReply::NetworkError m_networkError = QNetworkReply::NoError;
    QString m_networkErrorString;
    bool m_loginExpired = false;
    Outcome m_outcome = TransferFailure;
    QString m_error;
    Json::Value m_root;
};
