#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class CHttpSession;
class QNetworkReply;

// Joins the enterprise of an invite code. One request, one
// signal_OnRequestFinish: (true, the service's code, the new user id), or
// (false, 0, "") after a transfer failure, a reply that is not JSON or holds
// wrong types, or 10 s without an answer (scaled by TimeoutScale), whichever
// of the session's time-out and this client's ends the request first. Then
// the reply and the client are deleted; an aborted reply changes nothing.
class HttpJoinCompany : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 10000;

    explicit HttpJoinCompany(QObject *parent = nullptr);

    // `encryptPassword` comes RSA-encrypted and percent-encoded; it is sent
    // encoded once (HttpClientSupport::callerEncodedField).
    void joinCompany(const QString &inviteCode, const QString &encryptPassword);

signals:
    void signal_OnRequestFinish(bool bSuccess, int code, QString userId);

public slots:
    void slot_OnRequestFinish(QNetworkReply *reply);
    void slot_ReplyTimeOut();

private:
    CHttpSession *m_session = nullptr;
    QTimer m_timer;
    bool timedOut = false;
};
