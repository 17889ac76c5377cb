#pragma once

#include <QProcess>
#include <QString>

// nginx with its RTMP module on a free loopback port, with its configuration,
// logs and recordings in a folder of the caller's. Application "live" records
// every stream published to it as <folder>/<stream>.flv.
class RtmpServer
{
public:
    RtmpServer() = default;
    ~RtmpServer();

    RtmpServer(const RtmpServer &) = delete;
    RtmpServer &operator=(const RtmpServer &) = delete;

    // Starts nginx and waits until it takes connections; false with `error` set.
    bool start(const QString &folder, QString *error);
    // Stops nginx gracefully, so that recordings are closed; true when it ended in time.
    bool stop();

    quint16 port() const { return m_port; }
    QString url(const QString &stream) const;
    QString recording(const QString &stream) const;

    // A loopback port that nothing listens on at the time of the call.
    static quint16 freePort();

private:
    QProcess m_nginx;
    QString m_folder;
    quint16 m_port = 0;
};
