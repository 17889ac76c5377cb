#pragma once

#include "monitor/httpmonitorrecord.h"

#include <QObject>
#include <QString>

class CHttpSession;
class QNetworkReply;

// Asks the passport service to send an SMS code to a mobile number, plainly
// or, with type "ByImg", after a picture captcha. One request, one result
// signal (signal_RequestMobileVerifyCodeByImgFinish for "ByImg"): (success,
// the service's errCode, the codes left); success only for status 200 and
// errCode "1001". A reply that is not JSON or holds wrong types gives
// (false, "", 0). One monitor sample per request; then the reply and the
// client are deleted.
class CHttpSendMobileVerifyCode : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 10000;

    explicit CHttpSendMobileVerifyCode(QObject *parent = nullptr);
    ~CHttpSendMobileVerifyCode() override;

    void requestMobileVerifyCode(QString mobile, QString sceneId, QString type, QString uuid,
                                 QString verifyCode);

signals:
    void signal_RequestMobileVerifyCodeFinish(bool bSuccess, QString errCode, qlonglong restNum);
    void signal_RequestMobileVerifyCodeByImgFinish(bool bSuccess, QString errCode,
                                                   qlonglong restNum);

public slots:
    void slot_HttpRequestReplyFinish(QNetworkReply *reply);

private:
    CHttpSession *m_session;
    QString m_url;
    HttpMonitorRecord m_sample;
    qint64 requestStartMs = 0;
    QString requestType;
};
