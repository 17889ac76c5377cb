#pragma once

#include "records/contacts/multiplevcard.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <json/value.h>

class CHttpSession;
class QNetworkReply;

// Asks for every account (vCard) a mobile number has, one per enterprise.
// One request, one signal_OnRequestFinish: (true, the service's code, the
// accounts in reply order, the number), or (false, 0, empty, the number)
// after a transfer failure, a reply that is not JSON or holds wrong types,
// or 10 s without an answer (scaled by TimeoutScale). Then the reply and the
// client are deleted; an aborted reply changes nothing.
class HttpGetVcardByMobile : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 10000;

    explicit HttpGetVcardByMobile(QObject *parent = nullptr);

    void getVcardByMobile(const QString &mobile);

signals:
    void signal_OnRequestFinish(bool bSuccess, int code, QList<MULTIPLEVCARD> vcards,
                                QString mobile);

public slots:
    void slot_OnRequestFinish(QNetworkReply *reply);
    void slot_OnRequestTimeOut();

private:
    // The accounts of "data"/"dataList"; false on a wrong type.
    bool readVcards(const Json::Value &root, QList<MULTIPLEVCARD> *vcards) const;

    CHttpSession *m_session = nullptr;
    QString mobile;
    QTimer m_timer;
    bool timedOut = false;
};
