#pragma once

#include "monitor/httpmonitorrecord.h"
#include "statistics/statisticsloginfo.h"

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// Sends one batch of clicks to the click-log endpoint as
// "deviceType=WINDOWS&content=" + the JSON array of the records (id order),
// with the passport cookies, and reports exactly once: success when the
// service answers 200 with a JSON object whose "code" reads "0". Up to five
// 302 replies are followed, on the same host and never from https down to
// http (a redirect elsewhere fails the batch); each answer is awaited at most 10 s (scaled by
// TimeoutScale), after which the request is aborted and the batch fails. The
// request goes to the monitor; the uploader then deletes itself. One without
// a parent still on its way when the application object goes is deleted then,
// its request aborted and no result reported.
class HttpStatisticsLog : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 10000;
    static constexpr int kMaxRedirects = 5;

    explicit HttpStatisticsLog(QObject *parent = nullptr);
    ~HttpStatisticsLog() override;

    void uploadStatisticsLog(const QMap<QString, StatisticsLogInfo> &batch);
    void privateSendRequest(const QString &url, const QString &body);

    // The body of a batch, as sent.
    static QString buildBody(const QMap<QString, StatisticsLogInfo> &batch);

signals:
    void signal_uploadFinished(bool bSuccess,
                               const QMap<QString, StatisticsLogInfo> &mapUploadLogs);

public slots:
    void slot_uploadFinished(QNetworkReply *reply);
    void slot_uploadTimeout();

private:
    void finish(bool success);

    QString m_deviceType;
    QMap<QString, StatisticsLogInfo> m_batch;
    QString m_body;
    int m_redirectCount = 0;
    QNetworkAccessManager *m_manager;
    QTimer *m_timeoutTimer;
    HttpMonitorRecord m_monitorRecord;
    qint64 m_requestStartMs = 0;
    QNetworkReply *m_reply = nullptr;
    QString m_cookieHost; // the click-log host: the only one that gets the cookies
    bool m_finished = false;
};
