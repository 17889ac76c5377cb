/*
 * Sets up and cleans up one run of the program in a private folder. prepare() must come first: it
 * stores the root, makes the folders, and writes the fixture and settings, and environment() then
 * points the program at them. Starting the process is left to the caller. The record folder's
 * variable in that environment doubles as the mark by which runningCopies() finds the run's
 * processes in /proc, and endCopies(), also called by the destructor, kills what it finds.
 */
#include "demoprogramrun.h"

#include "trayhost.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>
#include <QThread>

#include <signal.h>

// Canonical because runningCopies() compares it with the resolved exe link in /proc; a path
// through a symbolic link would never match.
DemoProgramRun::DemoProgramRun(const QString &program, const QString &runDemoScript)
    : m_program(QFileInfo(program).canonicalFilePath())
    , m_runDemoScript(runDemoScript)
{ }

DemoProgramRun::~DemoProgramRun()
{
    endCopies();
}

QJsonObject DemoProgramRun::runDemoFixture(const QString &runDemoScript, const QString &caFile)
{
    QFile script(runDemoScript);
    if (!script.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(script.readAll());
    const int start = text.indexOf(QLatin1String("<<FIXTURE\n"));
    const int end = text.indexOf(QLatin1String("\nFIXTURE\n"), start);
    if (start < 0 || end < 0)
        return {};
    // The opening marker is 10 characters long. For "<<FIXTURE\n{}\nFIXTURE\n" start is 0 and end
    // is 12, so mid(10, 2) yields "{}".
    QString fixture = text.mid(start + 10, end - start - 10);
    // Read as plain text, the script's shell variable is not expanded, so the CA path is put in by
    // hand.
    fixture.replace(QLatin1String("$demo/ca.pem"), caFile);
    return QJsonDocument::fromJson(fixture.toUtf8()).object();
}

bool DemoProgramRun::prepare(const QString &root, const QString &caFile,
                             const QJsonArray &afterLogin, QString *error)
{
    m_root = root;
    for (const char *sub : { "home", "data", "config", "cache", "runtime", "record" }) {
        if (!QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub))) {
            *error = QStringLiteral("cannot make ") + root + QLatin1Char('/') + QLatin1String(sub);
            return false;
        }
    }
    // The XDG specification wants the runtime folder open to its owner alone.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QJsonObject fixture = runDemoFixture(m_runDemoScript, caFile);
    QJsonObject panel = fixture.value(QLatin1String("SignInPanel")).toObject();
    QJsonObject login = panel.value(QLatin1String("login")).toObject();
    // Also catches a script that could not be read or parsed, because runDemoFixture() then
    // returns an empty object.
    if (login.value(QLatin1String("userId")).toString() != QLatin1String("10001")) {
        *error = QStringLiteral("tools/run-demo's fixture logs in no sample user");
        return false;
    }
    // The nested objects are copies, so each changed one is put back into its parent, innermost
    // first.
    login.insert(QStringLiteral("auto"), true);
    panel.insert(QStringLiteral("login"), login);
    panel.insert(QStringLiteral("afterLogin"), afterLogin);
    fixture.insert(QStringLiteral("SignInPanel"), panel);
    QFile fixtureFile(root + QStringLiteral("/fixture.json"));
    if (!fixtureFile.open(QIODevice::WriteOnly)
        || fixtureFile.write(QJsonDocument(fixture).toJson()) < 0) {
        *error = QStringLiteral("cannot write the fixture");
        return false;
    }

    // Closing the main window exits, without asking.
    QSettings config(root + QStringLiteral("/home/Documents/TovaneImFiles/10001/newConfig.ini"),
                     QSettings::IniFormat);
    config.setValue(QStringLiteral("basicSetting/mainwindowWarn"), QStringLiteral("1"));
    config.setValue(QStringLiteral("basicSetting/closeMainWindow"), QStringLiteral("1"));
    // Writes the file now, so that status() can report a failed write and the program finds the
    // settings when it starts.
    config.sync();
    return config.status() == QSettings::NoError;
}

QProcessEnvironment DemoProgramRun::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_root + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root + QStringLiteral("/runtime"));
    // runningCopies() builds the same string for its search, so the two must change together.
    env.insert(QStringLiteral("TOVANE_STANDIN_RECORD"), m_root + QStringLiteral("/record"));
    env.insert(QStringLiteral("TOVANE_STANDIN_FIXTURE"), m_root + QStringLiteral("/fixture.json"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), TestSupport::TrayHost::display());
    return env;
}

QString DemoProgramRun::debugLog() const
{
    return m_root + QStringLiteral("/data/TovaneIM/IMLog/Debug.log");
}

QString DemoProgramRun::recordOf(const QString &name) const
{
    QFile file(m_root + QStringLiteral("/record/") + name + QStringLiteral(".jsonl"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QList<qint64> DemoProgramRun::runningCopies() const
{
    QList<qint64> copies;
    if (m_root.isEmpty())
        return copies;
    const QByteArray marker
        = "TOVANE_STANDIN_RECORD=" + QFile::encodeName(m_root + QStringLiteral("/record"));
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        if (QFileInfo(proc.filePath(entry + QStringLiteral("/exe"))).canonicalFilePath()
            != m_program)
            continue;
        QFile environ(proc.filePath(entry + QStringLiteral("/environ")));
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        // The entries in environ are separated by null bytes; comparing whole entries keeps a path
        // that merely starts the same from matching.
        if (environ.readAll().split('\0').contains(marker))
            copies.append(pid);
    }
    return copies;
}

void DemoProgramRun::endCopies()
{
    const QDeadlineTimer deadline(10000);
    QList<qint64> copies = runningCopies();
    while (!copies.isEmpty() && !deadline.hasExpired()) {
        for (qint64 pid : copies)
            ::kill(pid_t(pid), SIGKILL);
        QThread::msleep(50);
        // Lists again each round, since a copy may have started another one before it was killed
        // and a killed process takes a moment to go.
        copies = runningCopies();
    }
}
