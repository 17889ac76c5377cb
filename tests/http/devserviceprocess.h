#pragma once

#include "fakeservice.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>

// tovane-devservice serving the demo's replies file, as the demo starts it;
// this process then reaches the service through it and trusts its CA.
class DevServiceProcess
{
public:
    ~DevServiceProcess() { stop(); }

    // Starts `program` with `replies`, its CA written into `dir` and, when
    // `storeFolder` is not empty, the object store in that folder; waits until
    // it listens and makes it this process's proxy.
    bool start(const QString &program, const QString &replies, const QString &dir, QString *error,
               const QString &storeFolder = QString())
    {
        const QString caFile = dir + QStringLiteral("/devservice-ca.pem");
        QStringList arguments = { QStringLiteral("--port"),    QStringLiteral("0"),
                                  QStringLiteral("--replies"), replies,
                                  QStringLiteral("--ca-cert"), caFile };
        if (!storeFolder.isEmpty())
            arguments << QStringLiteral("--store") << storeFolder;
        m_program.setProgram(program);
        m_program.setArguments(arguments);
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start();
        if (!m_program.waitForStarted()) {
            *error = m_program.errorString();
            return false;
        }
        static const QRegularExpression listening(
            QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)\\n"));
        QByteArray output;
        QRegularExpressionMatch match;
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && !match.hasMatch()) {
            m_program.waitForReadyRead(100);
            output += m_program.readAllStandardOutput();
            match = listening.match(QString::fromUtf8(output));
        }
        const QList<QSslCertificate> ca = QSslCertificate::fromPath(caFile);
        if (!match.hasMatch() || ca.size() != 1) {
            *error = QStringLiteral("the dev service did not start: ") + QString::fromUtf8(output);
            return false;
        }
        FakeService::trustCertificate(ca.first());
        FakeService::exportProxyEnvironment(
            QUrl(QStringLiteral("http://127.0.0.1:") + match.captured(1)));
        return true;
    }

    // Stops the program; `back`, when given, becomes the proxy again.
    void stop(FakeService *back = nullptr)
    {
        if (back)
            back->exportProxyEnvironment();
        if (m_program.state() != QProcess::NotRunning) {
            m_program.terminate();
            m_program.waitForFinished();
        }
    }

    // What the service printed since start() returned or the last call: one
    // line per request (method, URL without query, status).
    QByteArray takeOutput()
    {
        m_program.waitForReadyRead(0);
        return m_program.readAllStandardOutput();
    }

private:
    QProcess m_program;
};
