#pragma once

#include "account/accountrecords.h"

#include <QObject>

class CHttpSession;
class QNetworkReply;

// Sets the password of an account. One request, one signal_OnRequestFinish: (the
// service's code, the account, company code and employee code of "data"), or
// (2, empty) when no usable reply came (a transfer failure, a reply that is not
// JSON or holds wrong types). Then the reply and the client are deleted.
class HttpSetPassword : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFailureCode = 2;

    explicit HttpSetPassword(QObject *parent = nullptr);

    void setPassword(const SetPasswordRequest &request);

signals:
    void signal_OnRequestFinish(int code, SetPasswordResult result);

public slots:
    void slot_OnRequestFinish(QNetworkReply *reply);

private:
    CHttpSession *m_session = nullptr;
};
