#pragma once

#include "core/chttpsession.h"
#include "core/httpreplyreader.h"
#include "monitor/businesserrorrecord.h"
#include "monitor/httpmonitorrecord.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

// The request of a one-shot service API client, done once for all of them.
//
// A client (a QObject serving one call) holds one ServiceClientCall as a
// member, made in its constructor with the client and the class's Options;
// it makes the client's CHttpSession as a child of the client. Then:
//
//   Sending. The request method fills a Request (URL from the endpoint
//   getter, the form fields in order, extra raw headers such as
//   "User-Agent: PcClient", the business record's module and activity) and
//   calls send() with its reply slot. send() builds the form request (content
//   type "application/x-www-form-urlencoded", no charset), decorates it with
//   AppContext::prepareRequest, fills the monitor sample (BeginTime, Url,
//   RequestBody) and the business record (logTime, module, activityName,
//   errorInterface), connects the session's finished() to the reply slot
//   once (Qt::UniqueConnection), posts (or gets) and starts the guard timer,
//   scaled by TimeoutScale. A second send replaces the first: the session
//   drops the reply in hand, so a late reply of an earlier send is never
//   handled.
//
//   The reply. The reply slot calls takeReply() first. It stops the guard,
//   reads the reply once (HttpReplyReader), completes the sample and reports
//   it before anything is judged, frees the reply, and gives one Reply with
//   one Outcome. With the passport branches on, a 302 has called
//   CPassportLoginServer::ManualRefreshAuthID and a 480
//   CPassportLoginServer::UserOverdue before it returns. After the call has
//   ended it gives nothing (and releases the client): no second result.
//
//   The end. After its one result signal the client calls end(), which marks
//   the call ended, stops the guard and releases the client (deleteLater);
//   the session goes with it and aborts whatever it still runs. Nothing can
//   give a second result afterwards: send() refuses, takeReply() and
//   timeoutBegins() give nothing.
//
//   The time-out slot calls timeoutBegins() first and then, by its variant:
//     A  emits the operation's failure and calls end() (the request is aborted
//        with the session);
//     B  calls reportTimeoutSample(), then emits, sends again or waits, as the
//        class says, and end()s when it has answered;
//     C  calls reportBusiness(tag, "timeout"), emits the failure and
//        endAwaitingReply(): the client stays until its reply, which only
//        frees it;
//     D  calls abortRequest() (which ends the call first, so the aborted reply
//        is ignored), emits the failure, reportBusiness(tag, "timeout") and
//        end().
//
// Everything runs on the client's (GUI) thread; nothing here locks.
class ServiceClientCall
{
public:
    static constexpr int kDefaultGuardMs = 10000;

    // What a reply came to.
    enum Outcome {
        Succeeded, // 200, a JSON object, its code one the call accepts
        Refused, // 200, a JSON object, a readable code it does not accept
        Unreadable, // 200 but not JSON, no object, or a code of a wrong type or beyond an int
        Redirected, // 302 that named no target (passport branches only)
        LoginExpired, // 480 (passport branches only)
        Degraded, // 999 (only where the class has that branch)
        HttpFailed, // any other status, or none without a network error
        TransferFailed, // a network error: refused, dropped, aborted, cut short
    };

    enum Monitoring {
        NoMonitor, // nothing goes to the monitor
        SampleOnly, // the HTTP sample of every reply
        SampleAndBusiness, // the sample, and business errors where the class reports them
    };

    struct Options
    {
        Monitoring monitoring = SampleAndBusiness;
        // The code test (HttpReplyReader::resultCode): "code" read as an
        // integer only, or as an integer or a decimal text; a real or
        // out-of-range code is never an answer.
        bool codeAsText = false;
        // The service may leave "code" out: a missing or null code reads as
        // 0, unless the class's replies must carry one.
        HttpReplyReader::MissingCode missingCode = HttpReplyReader::MissingIsZero;
        // Codes counted as success; setAcceptedCodes changes them per send.
        QList<qint64> acceptedCodes { 0 };
        // 302 and 480 as branches of their own, with the passport calls;
        // without them they are ordinary HttpFailed statuses.
        bool passportBranches = true;
        bool degradedBranch = false; // 999 as Degraded
        int guardMs = kDefaultGuardMs; // 0: no guard timer
    };

    // A form body: name=value pairs joined with "&", in the order added.
    class Form
    {
    public:
        // The value's UTF-8 bytes percent-encoded; only letters, digits and
        // "-", ".", "_", "~" stay as they are.
        Form &text(const QString &name, const QString &value);
        // The number in decimal.
        Form &number(const QString &name, qint64 value);
        QString toString() const { return m_text; }
        // A body its caller has encoded whole, sent as it is (the booking
        // clients render theirs as a query).
        static Form fromEncoded(const QString &body)
        {
            Form form;
            form.m_text = body;
            return form;
        }

    private:
        void append(const QString &name, const QString &encodedValue);
        QString m_text;
    };

    struct Request
    {
        QString url;
        Form body;
        QList<QPair<QByteArray, QByteArray>> rawHeaders;
        bool get = false;
        // The business record's module and activity; left as they are when
        // empty (a request that fills no business record).
        QString module;
        QString activityName;
    };

    // One reply as the call classed it.
    class Reply
    {
    public:
        Outcome outcome() const { return m_outcome; }
        bool succeeded() const { return m_outcome == Succeeded; }
        // Succeeded or Refused: a readable answer with a code.
        bool isAnswer() const { return m_outcome == Succeeded || m_outcome == Refused; }
        int status() const { return m_reader.status(); }
        // The status as text: empty when the reply had none.
        QString statusText() const;
        qint64 code() const { return m_code; } // 0 unless an answer
        const Json::Value &root() const { return m_reader.root(); } // null unless an answer
        QByteArray body() const { return m_reader.body(); }
        QString bodyText() const { return m_reader.bodyText(); }
        QNetworkReply::NetworkError networkError() const { return m_reader.networkError(); }
        // The session handed it over marked as the answer of an expired login.
        bool loginExpired() const { return m_reader.isLoginExpired(); }
        // Why it is no success, for log lines; empty for a success.
        QString error() const { return m_error; }

    private:
        friend class ServiceClientCall;
        explicit Reply(const HttpReplyReader &reader)
            : m_reader(reader)
        { }
        HttpReplyReader m_reader;
        Outcome m_outcome = TransferFailed;
        qint64 m_code = 0;
        QString m_error;
    };

    ServiceClientCall(QObject *client, const Options &options);
    // The same on a session of the client's own kind (a child of the client).
    ServiceClientCall(QObject *client, const Options &options, CHttpSession *session);
    ~ServiceClientCall();
    ServiceClientCall(const ServiceClientCall &) = delete;
    ServiceClientCall &operator=(const ServiceClientCall &) = delete;

    // The guard's expiry goes to the client's time-out slot.
    template<typename Client> void setTimeoutSlot(Client *client, void (Client::*slot)())
    {
        QObject::connect(&m_guard, &QTimer::timeout, client, slot);
    }

    // Sends `request`, its reply to `replySlot`. False, and nothing sent, once
    // the call has ended.
    template<typename Client>
    bool send(const Request &request, Client *client, void (Client::*replySlot)(QNetworkReply *))
    {
        if (m_ended)
            return false;
        QObject::connect(m_session, &CHttpSession::finished, client, replySlot,
                         Qt::UniqueConnection);
        dispatch(request);
        return true;
    }

    // The reply slot's first step: the one Reply of a finished reply, or
    // nothing once the call has ended (the reply and the client are then
    // released).
    std::optional<Reply> takeReply(QNetworkReply *reply);
    // The same for a client that reads its large replies straight from the
    // text: `readPlain` gets the body of a 200 reply before anything parses it
    // and answers the code it read, or nothing where the parsed body is to
    // judge the reply. A code within an int is then judged as the parsed one
    // would be, and the body is never parsed.
    using PlainReading = std::function<std::optional<qint64>(const QByteArray &body)>;
    std::optional<Reply> takeReply(QNetworkReply *reply, const PlainReading &readPlain);

    // The time-out slot's first step: stops the guard; false once the call has
    // ended (a late expiry does nothing).
    bool timeoutBegins();
    // Variant B: ErrorCode "103" and ErrorInfo "Http请求超时!" reported with
    // the sample, which is then cleared.
    void reportTimeoutSample();
    // Variant D: ends the call, then aborts the request in flight; its aborted
    // reply is ignored.
    void abortRequest();

    // Sets the business record's errorCode and errorDetail and reports it
    // (only with SampleAndBusiness).
    void reportBusiness(const QString &tag, const QString &detail);

    // After the one result: marks the call ended and releases the client.
    void end();
    // Variant C: marks the call ended; the client stays until its reply
    // arrives, which only releases it.
    void endAwaitingReply();
    bool hasEnded() const { return m_ended; }

    void setAcceptedCodes(const QList<qint64> &codes) { m_options.acceptedCodes = codes; }

    CHttpSession *session() const { return m_session; }
    HttpMonitorRecord &sample() { return m_sample; }
    BusinessErrorRecord &businessRecord() { return m_business; }

private:
    void dispatch(const Request &request);
    void classify(Reply *reply) const;
    void classifyCode(Reply *reply, qint64 code) const;
    void callPassport(Outcome outcome) const;

    QObject *m_client;
    Options m_options;
    CHttpSession *m_session;
    QTimer m_guard;
    HttpMonitorRecord m_sample;
    BusinessErrorRecord m_business;
    qint64 m_startMs = 0;
    bool m_ended = false;
};
