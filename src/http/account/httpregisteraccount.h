#pragma once

#include "account/accountrecords.h"

#include <QObject>

class CHttpSession;
class QNetworkReply;

// Registers a personal account. One request, one signal_OnRequestFinish: (the
// service's code, the account, company code and employee code of "data"), or
// (2, empty) when no usable reply came (a transfer failure, a reply that is not
// JSON or holds wrong types). Then the reply and the client are deleted.
class HttpRegisterAccount : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFailureCode = 2;

    explicit HttpRegisterAccount(QObject *parent = nullptr);

    void registerAccount(const RegisterAccountRequest &request);

signals:
    void signal_OnRequestFinish(int code, RegisterAccountResult result);

public slots:
    void slot_OnRequestFinish(QNetworkReply *reply);

private:
    CHttpSession *m_session = nullptr;
};
