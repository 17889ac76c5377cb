#pragma once

#include "monitor/httpmonitorrecord.h"

#include <QObject>
#include <QString>

class CHttpSession;
class QNetworkReply;
class QTimer;

// Sends one usage report to the service's log collection: a form of a log
// type and a percent-encoded content text. Made without parent for one
// report; it deletes itself after the reply or after its guard (10 s, 2 s for
// the anonymous logout report; both scaled by TimeoutScale). At the guard the
// request is aborted first, so a late reply is never handled. The anonymous
// report ends in exactly one signal_logoutSubmitFinish, which the exit waits
// for. The reply body is only logged; a failure status counts like 200.
class CHttpSubmitLog : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSubmitTimeoutMs = 10000;
    static constexpr int kAnonymousTimeoutMs = 2000;

    explicit CHttpSubmitLog(QObject *parent = nullptr);
    ~CHttpSubmitLog() override;

    void submitLog(int type, const QString &content);
    void submitFileAuditLog(int type, const QString &content);
    void submitLogAnonymous(int type, const QString &content);
    // Types 1 to 3 only; any other sends nothing and the client goes at once.
    void submitLoginTypeLog(int loginType);

    // The login-type content: the styled JSON of the device and the type.
    static QString loginTypeContent(int loginType);
    // The logout report's content: jsoncpp's styled text of the device and
    // the user, members in key order, as the log service has always received it.
    static QString logoutContent();

signals:
    void signal_logoutSubmitFinish();

public slots:
    void slot_submitLogFinish(QNetworkReply *pReply);
    void slot_ReplyTimeOut();
    void slot_submitLogAnonymousFinish(QNetworkReply *pReply);
    void slot_submitLogAnonymousReplyTimeOut();

private:
    void send(const QString &url, int type, const QString &content, bool anonymous);
    // Reads, logs and samples a reply; `name` is the slot's name for the log.
    void handleReply(QNetworkReply *reply, const char *name);
    // Aborts the request in flight without a result.
    void abortRequest();

    QTimer *m_submitTimer = nullptr;
    QTimer *m_anonymousTimer = nullptr;
    HttpMonitorRecord m_sample;
    qint64 requestStartMs = 0;
    CHttpSession *m_session = nullptr;
};
