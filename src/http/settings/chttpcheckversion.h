#pragma once

#include "monitor/businesserrorrecord.h"
#include "monitor/httpmonitorrecord.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <json/value.h>

class CHttpSession;
class HttpReplyReader;
class QNetworkReply;

// Asks the service whether a newer client version exists and answers with
// exactly one signal_CheckVersionResult, within 10 s (scaled by TimeoutScale):
// at the limit the request is aborted and fails. A gray-release record of the
// reply (code "0" or "1000") with a download address is stored in the
// application context. Made for one check; deletes itself and the reply.
class CHttpCheckVersion : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 10000;

    explicit CHttpCheckVersion(QObject *parent = nullptr);
    ~CHttpCheckVersion() override;

    void checkVersion();

signals:
    void signal_CheckVersionResult(bool bSuccess, QString versionNo, bool bUpdate,
                                   QString changeLog, QString downloadUrl, QString imName,
                                   QString url, qlonglong postponeTime, qlonglong type,
                                   qlonglong versionSize);

public slots:
    void slot_CheckVersionResult(QNetworkReply *reply);
    void slot_CheckVersionTimeOut();

private:
    // Stores the gray release and emits the success result; false (nothing
    // stored or emitted) when a member has a type the result cannot take.
    bool emitSuccess(const Json::Value &root);
    void emitFailure();

    CHttpSession *m_session;
    QTimer m_timer;
    HttpMonitorRecord m_sample;
    qint64 m_requestStartMs = 0;
    BusinessErrorRecord m_errorRecord;
    bool m_done = false;
};
