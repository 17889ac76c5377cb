#pragma once

#include "monitor/businesserrorrecord.h"
#include "monitor/httpmonitorrecord.h"
#include "records/messages/clouduserinfo.h"

#include <QObject>

class CHttpSession;
class QNetworkReply;

namespace Json {
class Value;
}

// Asks the service for the logged-in user's cloud-disk identity and returns
// it from the call: the event handler answers a plug-in's synchronous
// question with it. The call waits at most one second (scaled by
// TimeoutScale) in a nested event loop that runs replies, timers and bus
// events but holds user input back until it returns.
//
// Create without parent and call queryCloudUser once; the object deletes
// itself (once control is back in the outer loop). Every failure returns the
// record with empty fields; the monitor records HTTP failures and business
// errors ("lumex-pan-20001").
class CHttpQueryCloudUser : public QObject
{
    Q_OBJECT

public:
    static constexpr int kWaitMs = 1000;

    explicit CHttpQueryCloudUser(QObject *parent = nullptr);
    ~CHttpQueryCloudUser() override;

    CloudUserInfo queryCloudUser();

    // Fills the ids of `info` from a reply's "data": JSON integers exactly
    // (64 bits, unsigned too), other numbers truncated; 0, a missing key or
    // a value of another type leave a field empty.
    static void readIds(const Json::Value &data, CloudUserInfo *info);

signals:
    void signal_finished();

public slots:
    void slot_finished(QNetworkReply *pReply);

private:
    void reportBusiness(const QString &detail);
    void parseReply(const QString &text);

    CHttpSession *m_session;
    QNetworkReply *m_reply = nullptr;
    bool m_done = false; // the call has returned
    CloudUserInfo m_result;
    HttpMonitorRecord m_monitorRecord;
    qint64 m_startTime = 0;
    BusinessErrorRecord m_businessRecord;
};
