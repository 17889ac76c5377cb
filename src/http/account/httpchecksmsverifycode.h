#pragma once

#include "account/accountrecords.h"

#include <QObject>

class CHttpSession;
class QNetworkReply;

// Checks the SMS code the user typed. One request, one signal_OnRequestFinish:
// (0, the service's code and operation code), or (the network error, {0, ""})
// when no usable reply came (UnknownContentError for a reply that is not JSON
// or holds wrong types). Then the reply and the client are deleted.
class HttpCheckSmsVerifyCode : public QObject
{
    Q_OBJECT

public:
    explicit HttpCheckSmsVerifyCode(QObject *parent = nullptr);

    void checkSmsVerifyCode(const CheckSmsVerifyCodeRequest &request);

signals:
    void signal_OnRequestFinish(int error, CheckSmsVerifyCodeResult result);

public slots:
    void slot_OnRequestFinish(QNetworkReply *reply);

private:
    CHttpSession *m_session = nullptr;
};
