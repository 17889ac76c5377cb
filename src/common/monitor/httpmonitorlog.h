#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

// Posts one monitor body to one endpoint and reports the outcome exactly once
// through signal_uploadFinished: true for status 200, false for any other
// status, a network error or the time-out (10 s, scaled by TimeoutScale), at
// which the request is aborted. It has its own network manager (no cookies,
// no request decoration; the system proxy settings apply) and deletes itself
// once it has reported. A synchronous upload returns after the result.
class HttpMonitorLog : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 10000;

    explicit HttpMonitorLog(QNetworkAccessManager *manager = nullptr, QObject *parent = nullptr);
    ~HttpMonitorLog() override;

    // The body goes out as Latin-1 ("?" for any other character), as signed.
    void upload(const QString &url, const QString &body, const QString &sign, bool async);

signals:
    void signal_uploadFinished(bool bSuccess, const QString &strSign);

public slots:
    void slot_uploadFinished();
    void slot_uploadTimeout();

private:
    void finish(bool success);

    QNetworkAccessManager *m_manager;
    // The reply belongs to the manager, which may go first.
    QPointer<QNetworkReply> m_reply;
    QTimer *m_uploadTimer;
    QString m_sign;
    bool m_reported = false;
};
