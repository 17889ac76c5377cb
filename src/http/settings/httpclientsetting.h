#pragma once

#include "monitor/businesserrorrecord.h"
#include "monitor/httpmonitorrecord.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class CHttpSession;
class HttpReplyReader;
class QNetworkReply;

// The client of the service's settings calls: whether the network is
// limited, the client settings list, and a conversation's message-hint and
// pin-to-top settings. Made for one call; it answers with exactly one result
// signal and then deletes itself and the reply. A reply that is not JSON or
// holds wrong types is a failure; failures go to the monitor as the business
// error "lumex-message-20001" (a settings list with a code that is no integer
// excepted).
class HttpClientSetting : public QObject
{
    Q_OBJECT

public:
    explicit HttpClientSetting(QObject *parent = nullptr);
    ~HttpClientSetting() override;

    void checkNetworkLimit();
    // `user` and `password` are not sent: the request carries the passport
    // cookie only. The password is never logged.
    void getClientSetting(const QString &url, const QString &user, const QString &password);
    void setSessionMsgConfig(const QString &sessionId, bool value);
    void setSessionTopConfig(const QString &sessionId, bool value);

signals:
    void signal_getClientSettingDone(bool bSuccess, QStringList settingIds);
    void signal_getFileTransferMaxSize(bool bSuccess, qlonglong size);
    void signal_setSessionMsgConfigDone(bool bSuccess, QString code, QString sessionId, bool value);
    void signal_setSessionTopConfigDone(bool bSuccess, QString code, QString sessionId, bool value);
    void signal_checkNetworkLimitedDone(bool bSuccess, bool bLimited);

public slots:
    void slot_getClientSettingDone(QNetworkReply *reply);
    void slot_setSessionMsgConfigDone(QNetworkReply *reply);
    void slot_setSessionTopConfigDone(QNetworkReply *reply);
    void slot_checkNetworkLimitDone(QNetworkReply *reply);

private:
    enum Operation { PinToTop = 0, MessageHint = 1 };

    void startRecords(const QString &url);
    void sendSessionSetting(int operation, const QString &sessionId, bool value);
    void handleSessionSetting(QNetworkReply *reply, int operation);
    // Reads the setting ids of a code-0 reply; false when "data" or an entry
    // has another type.
    static bool readSettingIds(const HttpReplyReader &reader, QStringList *ids);
    void reportFailure(const HttpReplyReader &reader);

    CHttpSession *m_settingSession;
    CHttpSession *m_sessionSettingSession;
    CHttpSession *m_networkLimitSession;
    HttpMonitorRecord m_sample;
    qint64 m_requestStartMs = 0;
    // Started with the network-limit and session-settings requests; the
    // sessions' own time-outs end them.
    QTimer m_timer;
    bool m_settingValue = false;
    QString m_sessionId;
    int m_operation = PinToTop;
    BusinessErrorRecord m_errorRecord;
};
