#pragma once

#include "monitor/businesserrorrecord.h"
#include "monitor/httpmonitorrecord.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class CHttpSession;
class HttpReplyReader;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// The client of the system-message authorisation endpoints: sends the user's
// answer to an authorisation request (comfirmApply) and asks for the states of
// a list of requests (querySysMsgStatus).
//
// One operation per client; every path ends with the client gone. A request
// the session delivers no reply for is sent again by the client's 10 s
// time-out, four sends at most. Every reply and time-out goes to the monitor
// as a sample; failed replies (and refused queries) as the business error
// "lumex-sysMsg-20001".
class HttpOpenPlatForm : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 10000;

    // The manager is not used: requests go through the client's session.
    explicit HttpOpenPlatForm(QObject *parent = nullptr, QNetworkAccessManager *manager = nullptr);
    ~HttpOpenPlatForm() override;

    // `type` is never sent; signal_regetAuthRequestStatus hands it back.
    void comfirmApply(const QString &reqId, const QString &seqId, const QString &type,
                      const QString &status);
    void querySysMsgStatus(const QStringList &requestIdList, const QString &type);

    // A confirm reply's integer "code" (missing counts as 0); false when the
    // reply is not a JSON object with such a code.
    static bool readConfirmCode(const QByteArray &body, int *code);
    // A query reply: its integer "code" (missing counts as 0) and, for code 0,
    // the integer members of the object "data". False when unreadable so.
    static bool readRequestStates(const QByteArray &body, int *code, QMap<QString, int> *states);

signals:
    void signal_getAuthRequestStatus(bool bIsSuccess, const QMap<QString, int> &mapData);
    void signal_updateAuthRequestStatus(bool bIsSuccess, const QString &strRequestId,
                                        const QString &strStatus);
    void signal_regetAuthRequestStatus(const QStringList &requestIdList, const QString &strType);
    void signal_operateFailed(const QString &strRequestId);

private slots:
    void slot_getRequestStatus(QNetworkReply *pReply);
    void slot_agrOrCancelResult(QNetworkReply *pReply);
    void slot_timeout();

private:
    enum FunType { FunQuery = 0, FunConfirm = 1 };
    using ReplySlot = void (HttpOpenPlatForm::*)(QNetworkReply *);

    void send(const QString &url, const QString &body, ReplySlot slot);
    // The common part of both reply slots; no value once the request has
    // ended. `failed` tells whether the reply failed (status above 300 or a
    // network error), `text` is the decoded body otherwise.
    std::optional<HttpReplyReader> takeReply(QNetworkReply *reply, bool *failed, QString *text);
    void reportBusinessError(const QString &detail);
    void finish();

    CHttpSession *m_session;
    HttpMonitorRecord m_monitorRecord;
    qint64 m_startMs = 0;
    BusinessErrorRecord m_businessError;
    QTimer *m_timer;
    int m_count = 1;
    int m_funType = FunQuery;
    QString m_reqId;
    QString m_seqId;
    QString m_status;
    QString m_type;
    QStringList m_requestIdList;
    bool m_finished = false;
};
