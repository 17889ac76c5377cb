#pragma once

// tovane-devservice started as tools/run-demo starts it, with the demo's
// replies file, as the proxy of this process while it runs.
#include "fakeservice.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QTest>

class DevServiceRun
{
public:
    ~DevServiceRun() { stop(); }

    // Starts the program with its CA written into `folder` and, when
    // `storeFolder` is not empty, the object store in it; waits until it
    // listens and makes it this process's proxy.
    bool start(const QString &folder, const QString &storeFolder = QString())
    {
        QStringList arguments = { "--port", "0", "--replies", QStringLiteral(SAMPLE_REPLIES),
                                  "--ca-cert", folder + "/ca.pem" };
        if (!storeFolder.isEmpty())
            arguments << "--store" << storeFolder;
        m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_program.start(QStringLiteral(DEVSERVICE_PROGRAM), arguments);
        if (!m_program.waitForStarted())
            return false;
        static const QRegularExpression listening(
            QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
        QByteArray output;
        const bool up = QTest::qWaitFor(
            [&] {
                output += m_program.readAllStandardOutput();
                return listening.match(QString::fromUtf8(output)).hasMatch();
            },
            30000);
        if (!up)
            return false;
        const int port = listening.match(QString::fromUtf8(output)).captured(1).toInt();
        const QList<QSslCertificate> ca = QSslCertificate::fromPath(folder + "/ca.pem");
        if (ca.size() != 1)
            return false;
        FakeService::trustCertificate(ca.first());
        FakeService::exportProxyEnvironment(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
        return true;
    }

    // Stops the program; `back` becomes the proxy again.
    void stop(FakeService *back = nullptr)
    {
        if (back)
            back->exportProxyEnvironment();
        if (m_program.state() != QProcess::NotRunning) {
            m_program.terminate();
            m_program.waitForFinished();
        }
    }

private:
    QProcess m_program;
};
