#pragma once

#include "account/accountrecords.h"

#include <QObject>
#include <QString>
#include <QTimer>

class CHttpSession;
class QNetworkReply;

// Asks for the pending application of a mobile number to join an
// enterprise. One request, one signal_OnRequestFinish: (true, the service's
// code, the first application's enterprise name and administrator), or
// (false, 0, empty) after a transfer failure, a reply that is not JSON or
// holds wrong types, or 10 s without an answer (scaled by TimeoutScale). Then
// the reply and the client are deleted; an aborted reply changes nothing.
class HttpQueryUserJoinApply : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 10000;

    explicit HttpQueryUserJoinApply(QObject *parent = nullptr);

    void queryUserJoinApply(QString mobile);

signals:
    void signal_OnRequestFinish(bool bSuccess, int code, QueryUserJoinApplyResult result);

public slots:
    void slot_OnRequestFinish(QNetworkReply *reply);
    void slot_ReplyTimeOut();

private:
    CHttpSession *m_session = nullptr;
    QTimer m_timer;
    bool timedOut = false;
};
