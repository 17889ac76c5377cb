#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcessEnvironment>
#include <QString>

// One run of the real TovaneIM as tools/run-demo starts it, with the demo's
// stand-in fixture logging in at once: a private home, data, runtime and
// record folder under `root`, the fixture's "afterLogin" events chosen by the
// caller and the close settings that make a close exit without asking.
// Copies the program starts itself inherit the environment, so every copy of
// this run can be found and ended, whoever started it.
class DemoProgramRun
{
public:
    DemoProgramRun(const QString &program, const QString &runDemoScript);
    // Ends every copy still running.
    ~DemoProgramRun();

    // Makes the folders and the fixture, which trusts the dev service's CA
    // in `caFile`.
    bool prepare(const QString &root, const QString &caFile, const QJsonArray &afterLogin,
                 QString *error);
    QProcessEnvironment environment() const;
    QString program() const { return m_program; }

    QString debugLog() const;
    // What the stand-in plug-in `name` recorded, one JSON object per line.
    QString recordOf(const QString &name) const;

    // The processes of this program running with this run's environment.
    QList<qint64> runningCopies() const;
    // Kills them and waits (at most 10 s) until they are gone.
    void endCopies();

    // The stand-in fixture tools/run-demo writes, its CA path replaced.
    static QJsonObject runDemoFixture(const QString &runDemoScript, const QString &caFile);

private:
    QString m_program;
    QString m_runDemoScript;
    QString m_root;
};
