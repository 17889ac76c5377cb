/*
 * Runs nginx as a child process with a configuration written for this one run. start() picks the
 * port, writes nginx.conf into the folder, launches nginx and polls the port until a connection
 * succeeds. url() and recording() are built from the port and folder that start() stored, so they
 * are of use only after it.
 */
#include "rtmpserver.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <signal.h>
#include <unistd.h>

RtmpServer::~RtmpServer()
{
    stop();
}

quint16 RtmpServer::freePort()
{
    QTcpServer server;
    // Port 0 lets the system choose. The listener closes on return, which frees the number for
    // nginx to bind.
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

bool RtmpServer::start(const QString &folder, QString *error)
{
    m_folder = folder;
    m_port = freePort();
    if (!m_port) {
        *error = QStringLiteral("no free port");
        return false;
    }
    QByteArray config;
    config += "load_module " NGINX_RTMP_MODULE ";\n";
    // Started as root, nginx would otherwise run its worker as an unprivileged user, who may have
    // no right to write recordings here.
    if (::geteuid() == 0)
        config += "user root;\n";
    // In the foreground nginx stays the process that m_nginx started, so state(), the signal in
    // stop() and the wait for its end refer to the server itself.
    config += "daemon off;\nworker_processes 1;\n";
    config += "pid " + QFile::encodeName(folder) + "/nginx.pid;\n";
    config += "error_log " + QFile::encodeName(folder) + "/error.log info;\n";
    config += "events { worker_connections 64; }\n";
    config += "rtmp {\n  server {\n    listen 127.0.0.1:" + QByteArray::number(m_port) + ";\n";
    config += "    application live {\n      live on;\n      record all;\n";
    config += "      record_path " + QFile::encodeName(folder) + ";\n";
    config += "      record_unique off;\n    }\n  }\n}\n";
    QFile file(folder + QStringLiteral("/nginx.conf"));
    if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size()) {
        *error = QStringLiteral("cannot write nginx.conf");
        return false;
    }
    // Closing flushes the text to disk before nginx reads it.
    file.close();

    m_nginx.setProcessChannelMode(QProcess::ForwardedChannels);
    m_nginx.start(QStringLiteral(NGINX_PROGRAM),
                  { QStringLiteral("-p"), folder, QStringLiteral("-e"),
                    folder + QStringLiteral("/error.log"), QStringLiteral("-c"), file.fileName() });
    if (!m_nginx.waitForStarted(10000)) {
        *error = QStringLiteral("nginx does not start: ") + m_nginx.errorString();
        return false;
    }
    // waitForStarted() only tells that the program was launched, not that it listens. The loop
    // ends early when nginx has exited, for instance over its configuration.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(500))
            return true;
        if (m_nginx.state() != QProcess::Running)
            break;
        QThread::msleep(50);
    }
    *error = QStringLiteral("nginx does not listen on port %1").arg(m_port);
    return false;
}

bool RtmpServer::stop()
{
    if (m_nginx.state() == QProcess::NotRunning)
        return true;
    ::kill(pid_t(m_nginx.processId()), SIGQUIT);
    if (m_nginx.waitForFinished(20000))
        return true;
    // The result stays false even when the kill works, since nginx did not end by itself.
    m_nginx.kill();
    m_nginx.waitForFinished(5000);
    return false;
}

QString RtmpServer::url(const QString &stream) const
{
    return QStringLiteral("rtmp://127.0.0.1:%1/live/%2").arg(m_port).arg(stream);
}

QString RtmpServer::recording(const QString &stream) const
{
    return m_folder + QLatin1Char('/') + stream + QStringLiteral(".flv");
}
