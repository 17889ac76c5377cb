#pragma once

#include "core/replybodylimit.h"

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
//
// The body is parsed when first asked for (outcome, error, root, a code), so
// that a reader taking a large body straight from its text never builds the
// tree; a reader is therefore not to be shared between threads.
//
// A body longer than kMaxBodyBytes is a BodyFailure (an HttpFailure keeps
// its status) and is never read: the largest answer the service gives, the
// roster of a 50,000-member company, stays below 10 MB, while a body without
// a bound could take the process's memory. So is a body the network manager
// refused because it came encoded, not as stored (StoredBodyNetworkManager).
class HttpReplyReader
{
public:
    static constexpr qint64 kMaxBodyBytes = ReplyBodyLimit::kJsonReplyBytes;
    // A bool property set on a reply that limitBody() cut short.
    static const char *const kBodyTooLargeProperty;

    // Aborts `reply` once it announces or has received more than
    // kMaxBodyBytes, marked with kBodyTooLargeProperty, so that such a body
    // never fills memory. The request session sets this on every reply.
    static void limitBody(QNetworkReply *reply);

    enum Outcome { TransferFailure, HttpFailure, BodyFailure, Answered };
    // The member that holds the service's result code.
    enum CodeKey { Code, ErrCode };
    // Whether a missing or null code counts as 0 (some replies leave it out).
    enum MissingCode { MissingFails, MissingIsZero };
    // How a service writes its result code: as a JSON integer only, or as
    // one or a text of decimal digits ("0", "-4").
    enum CodeForm { IntegerCode, IntegerOrDecimalText };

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
    // A reply given by its parts; status 0 means none. A body longer than
    // kMaxBodyBytes is refused as from a network reply.
    HttpReplyReader(int status, const QByteArray &body,
                    QNetworkReply::NetworkError error = QNetworkReply::NoError,
                    const QString &errorString = QString(), bool loginExpired = false);

    Outcome outcome() const
    {
        settle();
        return m_outcome;
    }
    bool isAnswered() const { return outcome() == Answered; }
    // Known without parsing the body, which cannot make a transfer fail.
    bool isTransferFailure() const { return m_outcome == TransferFailure; }
    // Status 200 and a whole body within the bound, not parsed yet: whether it
    // is JSON is still to be judged.
    bool isBodyUnparsed() const { return m_bodyUnparsed; }
    // Empty when answered.
    QString error() const
    {
        settle();
        return m_error;
    }

    int status() const { return m_status; }
    QByteArray body() const { return m_body; }
    QString bodyText() const { return QString::fromUtf8(m_body); }
    QNetworkReply::NetworkError networkError() const { return m_networkError; }
    QString networkErrorString() const { return m_networkErrorString; }
    bool isLoginExpired() const { return m_loginExpired; }
    // The body was longer than kMaxBodyBytes and was not read.
    bool isBodyTooLarge() const { return m_bodyTooLarge; }
    // The encoding the body was refused for, not read; empty when it came as stored.
    QByteArray refusedEncoding() const { return m_refusedEncoding; }
    // The reply's object when answered, else null.
    const Json::Value &root() const
    {
        settle();
        return m_root;
    }

    // The code as text: a JSON integer in decimal or a JSON string as it is,
    // so 0 and "0" both read "0".
    ResultCode codeText(CodeKey key = Code, MissingCode missing = MissingFails) const;
    // The code as an integer: only a JSON integer; a JSON string fails
    // whatever it says.
    ResultCode codeInt(CodeKey key = Code, MissingCode missing = MissingFails) const;

    // codeInt() within the range of an int, which the clients' result signals
    // carry: a larger code (4294967296 would arrive as 0) is a failure.
    ResultCode codeAsInt(CodeKey key = Code, MissingCode missing = MissingFails) const;

    // The one judgement of a result code every client relies on: the code is
    // there, written in `form`, and within the range of an int, which the
    // result signals carry. 0.0, 0.5, an object, "0" where an integer is due,
    // " 0" or 4294967296 (which an int would read as 0) are failures with
    // their reason in `error`, never a code. A missing or null code is a
    // failure too, unless the service may leave it out (MissingIsZero): then
    // it reads as 0.
    ResultCode resultCode(CodeKey key = Code, CodeForm form = IntegerCode,
                          MissingCode missing = MissingFails) const;
    // The same judgement of the code of `root`, an object a client has
    // parsed itself; anything but an object has no code.
    static ResultCode judgeCode(const Json::Value &root, CodeKey key = Code,
                                CodeForm form = IntegerCode, MissingCode missing = MissingFails);

    // Answered and the code reads "0" (text) or 0 (integer).
    bool isCodeZeroText(CodeKey key = Code, MissingCode missing = MissingFails) const;
    bool isCodeZeroInt(CodeKey key = Code, MissingCode missing = MissingFails) const;

private:
    void judge();
    void settle() const
    {
        if (m_bodyUnparsed)
            parseBody();
    }
    void parseBody() const;
    ResultCode readCode(CodeKey key, MissingCode missing, bool asText) const;

    int m_status = 0;
    QByteArray m_body;
    QNetworkReply::NetworkError m_networkError = QNetworkReply::NoError;
    QString m_networkErrorString;
    bool m_loginExpired = false;
    bool m_bodyTooLarge = false;
    QByteArray m_refusedEncoding;
    // Settled by the first question that needs the body parsed.
    mutable bool m_bodyUnparsed = false;
    mutable Outcome m_outcome = TransferFailure;
    mutable QString m_error;
    mutable Json::Value m_root;
};
