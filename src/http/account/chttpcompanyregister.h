#pragma once

#include "monitor/businesserrorrecord.h"
#include "monitor/httpmonitorrecord.h"

#include <QObject>
#include <QString>

class CHttpSession;
class QNetworkReply;

// Registers a new enterprise. One request, one signal_RegisterCompanyFinish:
// (success, the service's errCode); success only for status 200 and errCode
// "1001". The service's errors "-1" to "-4" also go to the monitor as the
// business errors "lumex-cRegister-20001" to "-20004"; a reply that is not
// JSON or holds wrong types gives (false, "") without one. One monitor sample
// per request; then the reply and the client are deleted.
class CHttpCompanyRegister : public QObject
{
    Q_OBJECT

public:
    explicit CHttpCompanyRegister(QObject *parent = nullptr);
    ~CHttpCompanyRegister() override;

    // `encryptPassword` is the RSA ciphertext as Base64 text; every value is
    // percent-encoded here. Empty scale, location and industry are left out.
    void registerCompany(QString companyName, QString companyCode, QString encryptPassword,
                         QString scale, QString location, QString industry);

signals:
    void signal_RegisterCompanyFinish(bool bSuccess, QString errCode);

public slots:
    void slot_HttpRequestReplyFinish(QNetworkReply *reply);

private:
    CHttpSession *m_session;
    QString m_url;
    HttpMonitorRecord m_sample;
    qint64 requestStartMs = 0;
    BusinessErrorRecord m_errorRecord;
};
