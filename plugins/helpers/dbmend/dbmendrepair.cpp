#include "dbmendrepair.h"

#include "core/dbintegrity.h"
#include "core/timeoutscale.h"
#include "platform.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long a file still held by another process is waited for.
const int kUnusedWaitMs = 30000;
// How long the shell may take over one file.
const int kShellTimeoutMs = 600000;
const char *const kSideSuffixes[] = { "-journal", "-wal", "-shm" };

QString valueAfterColon(const QString &argument, const QString &key, bool *ok)
{
    *ok = argument.startsWith(key + QLatin1Char(':'));
    return *ok ? argument.mid(key.size() + 1) : QString();
}

bool copyInto(const QString &source, const QString &target)
{
    QFile::remove(target);
    return QFile::copy(source, target);
}

QString integrityConnectionName()
{
    return QStringLiteral("dbmend_check_%1").arg(quintptr(QThread::currentThreadId()));
}

bool answersOk(const QString &path)
{
    return DBIntegrity::check(path, integrityConnectionName(), 0) == DBIntegrity::Intact;
}

// A rebuilt file is a repair only when it passes the check and holds tables:
// an empty file passes too, but replacing anything with it loses everything.
bool isUsableRebuild(const QString &path)
{
    if (!answersOk(path))
        return false;
    bool hasTables = false;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), integrityConnectionName());
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = "
                                           "'table'"),
                            db);
            hasTables = query.next() && query.value(0).toInt() > 0;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(integrityConnectionName());
    return hasTables;
}

// Waits for a started process; false (killed) past the bound.
bool finishedWithZero(QProcess &process, int timeoutMs)
{
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// True when the line starts a shell dot-command at a statement's start,
// where the sqlite3 shell would run it.
bool isShellCommand(const QByteArray &pending, const QByteArray &line)
{
    return pending.trimmed().isEmpty() && line.trimmed().startsWith('.');
}

// Plays the shell's SQL text into a new file through SQLite itself: a damaged
// file's schema text is written into that text as it is, so the shell would run
// any dot-command it holds. Here such a line is refused, and no statement can
// reach a second file (ATTACH and VACUUM INTO both need an attached slot).
bool applyScript(const QString &scriptPath, const QString &newPath, QString *error)
{
    QFile script(scriptPath);
    if (!script.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the rebuild script could not be read");
        return false;
    }
    sqlite3 *handle = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(newPath).constData(), &handle,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> database(handle, sqlite3_close);
    if (opened != SQLITE_OK) {
        *error = QStringLiteral("the rebuilt file could not be made");
        return false;
    }
    sqlite3_limit(handle, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    const auto execute = [handle, error](const QByteArray &statement) {
        char *message = nullptr;
        if (sqlite3_exec(handle, statement.constData(), nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        *error = QStringLiteral("the rebuild failed: ") + QString::fromUtf8(message);
        sqlite3_free(message);
        return false;
    };
    QByteArray pending;
    while (!script.atEnd()) {
        const QByteArray line = script.readLine();
        if (isShellCommand(pending, line)) {
            *error = QStringLiteral("the rebuild script holds a shell command");
            return false;
        }
        pending += line;
        // As the shell does: a statement can only end on a line with a ";".
        if (line.contains(';') && sqlite3_complete(pending.constData())) {
            if (!execute(pending))
                return false;
            pending.clear();
        }
    }
    if (script.error() != QFileDevice::NoError) {
        *error = QStringLiteral("the rebuild script could not be read");
        return false;
    }
    // What is left is a comment or a statement cut short, which fails.
    return pending.trimmed().isEmpty() || execute(pending);
}

} // namespace

bool DbMendRepair::parseArguments(const QStringList &arguments, QString *error)
{
    const QStringList keys { QStringLiteral("datapath"), QStringLiteral("agentDataPath"),
                             QStringLiteral("repariType"), QStringLiteral("environment") };
    if (arguments.size() != keys.size()) {
        *error = QStringLiteral("expected the four arguments datapath:, agentDataPath:, "
                                "repariType:, environment:");
        return false;
    }
    QStringList values;
    for (int i = 0; i < keys.size(); ++i) {
        bool ok = false;
        values << valueAfterColon(arguments.at(i), keys.at(i), &ok);
        if (!ok) {
            *error = QStringLiteral("argument %1 is not \"%2:\"").arg(i + 1).arg(keys.at(i));
            return false;
        }
    }
    bool numeric = false;
    m_repairType = values.at(2).toInt(&numeric);
    if (!numeric || m_repairType < 1 || m_repairType > 5) {
        *error = QStringLiteral("repariType must be 1 to 5");
        return false;
    }
    if (!QStringList { "PRD", "SIT", "PRE", "PREXG" }.contains(values.at(3))) {
        *error = QStringLiteral("unknown environment");
        return false;
    }
    m_dataPath = values.at(0);
    m_agentDataPath = values.at(1);
    if (QDir::isRelativePath(m_dataPath) || !QFileInfo(m_dataPath).isDir()) {
        *error = QStringLiteral("datapath is not an absolute folder");
        return false;
    }
    if (!m_agentDataPath.isEmpty()
        && (QDir::isRelativePath(m_agentDataPath) || !QFileInfo(m_agentDataPath).isDir())) {
        *error = QStringLiteral("agentDataPath is not an absolute folder");
        return false;
    }
    m_sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (m_sqlite3.isEmpty()) {
        *error = QStringLiteral("the sqlite3 shell is not installed");
        return false;
    }
    return true;
}

QStringList DbMendRepair::filesToCheck() const
{
    const QString basic = QFileInfo(m_dataPath + QStringLiteral("/basicInfo.db")).absoluteFilePath();
    const QString messages
        = QFileInfo(m_dataPath + QStringLiteral("/localDataNew.db")).absoluteFilePath();
    const QString agent = m_agentDataPath.isEmpty()
        ? QString()
        : QFileInfo(m_agentDataPath + QStringLiteral("/agentDataNew.db")).absoluteFilePath();
    QStringList files;
    switch (m_repairType) {
    case 1:
        files << basic;
        break;
    case 2:
        files << messages;
        break;
    case 3:
        files << agent;
        break;
    case 4:
        files << basic << messages;
        break;
    default:
        files << basic << messages << agent;
        break;
    }
    files.removeAll(QString());
    return files;
}

bool DbMendRepair::run(QStringList *report)
{
    bool allSound = true;
    for (const QString &path : filesToCheck()) {
        QString outcome;
        allSound = repairFile(path, &outcome) && allSound;
        report->append(path + QStringLiteral(": ") + outcome);
    }
    return allSound;
}

bool DbMendRepair::repairFile(const QString &path, QString *outcome)
{
    if (!QFileInfo::exists(path)) {
        *outcome = QStringLiteral("not there, nothing to do");
        return true;
    }
    if (!QFileInfo(path).isFile()) {
        *outcome = QStringLiteral("not a regular file, left as it is");
        return false;
    }
    if (!waitUntilUnused(path)) {
        *outcome = QStringLiteral("still in use by another process, left as it is");
        return false;
    }
    if (answersOk(path)) {
        *outcome = QStringLiteral("sound, left as it is");
        return true;
    }
    // The work happens beside the file, so that the final rename stays on one
    // file system; the folder goes with everything in it.
    QTemporaryDir work(QFileInfo(path).absolutePath() + QStringLiteral("/.dbmend-XXXXXX"));
    if (!work.isValid()) {
        *outcome = QStringLiteral("no temporary folder, left as it is");
        return false;
    }
    const QString name = QFileInfo(path).fileName();
    const QString copy = work.path() + QLatin1Char('/') + name;
    bool copied = copyInto(path, copy);
    for (const char *suffix : kSideSuffixes) {
        const QString side = path + QLatin1String(suffix);
        if (copied && QFileInfo::exists(side))
            copied = copyInto(side, copy + QLatin1String(suffix));
    }
    if (!copied) {
        *outcome = QStringLiteral("could not be copied, left as it is");
        return false;
    }
    const QString rebuilt = work.path() + QStringLiteral("/rebuilt.db");
    QString error;
    if (!rebuild(copy, rebuilt, &error) || !replaceWithRebuilt(path, rebuilt, &error)) {
        *outcome = error + QStringLiteral(", left as it is");
        return false;
    }
    *outcome = QStringLiteral("repaired");
    return true;
}

bool DbMendRepair::waitUntilUnused(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    const int bound = TimeoutScale::scaled(kUnusedWaitMs);
    forever {
        bool used = false;
        for (const QString &file : { path, path + QStringLiteral("-journal"),
                                     path + QStringLiteral("-wal") })
            used = used || !Platform::processesHoldingFile(file).isEmpty();
        if (!used)
            return true;
        if (timer.elapsed() > bound)
            return false;
        QThread::msleep(100);
    }
}

bool DbMendRepair::rebuild(const QString &copyPath, const QString &newPath, QString *error)
{
    if (runRecover(copyPath, newPath, error) && isUsableRebuild(newPath))
        return true;
    // A shell built without the page reader cannot recover; what .dump can
    // still read is the next best thing, accepted on the same terms.
    QFile::remove(newPath);
    error->clear();
    if (runDump(copyPath, newPath, error) && isUsableRebuild(newPath))
        return true;
    if (error->isEmpty())
        *error = QStringLiteral("nothing sound could be rebuilt");
    return false;
}

bool DbMendRepair::runShell(const QString &copyPath, const QString &command,
                            const QString &scriptPath, QString *error)
{
    QProcess reader;
    reader.setProgram(m_sqlite3);
    reader.setArguments({ QStringLiteral("-batch"), copyPath, command });
    reader.setStandardOutputFile(scriptPath);
    reader.start();
    if (!reader.waitForStarted()) {
        *error = QStringLiteral("the sqlite3 shell did not start");
        return false;
    }
    if (!finishedWithZero(reader, TimeoutScale::scaled(kShellTimeoutMs))) {
        *error = QStringLiteral("the shell could not read it");
        return false;
    }
    return true;
}

bool DbMendRepair::runRecover(const QString &copyPath, const QString &newPath, QString *error)
{
    const QString script = newPath + QStringLiteral(".sql");
    if (!runShell(copyPath, QStringLiteral(".recover"), script, error)) {
        *error = QStringLiteral("the shell could not recover it");
        return false;
    }
    const bool applied = applyScript(script, newPath, error);
    QFile::remove(script);
    return applied;
}

bool DbMendRepair::runDump(const QString &copyPath, const QString &newPath, QString *error)
{
    const QString script = newPath + QStringLiteral(".sql");
    if (!runShell(copyPath, QStringLiteral(".dump"), script, error))
        return false;
    // A dump that met damage ends by rolling back what it read; keep it.
    QFile file(script);
    if (!file.open(QIODevice::ReadWrite)) {
        *error = QStringLiteral("the dump could not be read");
        return false;
    }
    const QByteArray rollback("ROLLBACK; -- due to errors\n");
    if (file.size() >= rollback.size()) {
        file.seek(file.size() - rollback.size());
        if (file.read(rollback.size()) == rollback) {
            file.resize(file.size() - rollback.size());
            file.seek(file.size());
            file.write("COMMIT;\n");
        }
    }
    file.close();
    const bool applied = applyScript(script, newPath, error);
    QFile::remove(script);
    return applied;
}

bool DbMendRepair::replaceWithRebuilt(const QString &path, const QString &newPath, QString *error)
{
    struct stat original {};
    if (::stat(QFile::encodeName(path).constData(), &original) != 0
        || ::chmod(QFile::encodeName(newPath).constData(), original.st_mode & 07777) != 0) {
        *error = QStringLiteral("the file's mode could not be kept");
        return false;
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    QString damaged = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 1; QFileInfo::exists(damaged); ++n)
        damaged = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);

    // Hard links: the damaged file and its side files stay as they are under
    // the new names, and the original names keep them until the rename.
    QStringList linked;
    const auto undoLinks = [&linked]() {
        for (const QString &link : qAsConst(linked))
            QFile::remove(link);
    };
    QStringList sideFiles;
    bool ok = ::link(QFile::encodeName(path).constData(), QFile::encodeName(damaged).constData())
        == 0;
    if (ok)
        linked << damaged;
    for (const char *suffix : kSideSuffixes) {
        const QString side = path + QLatin1String(suffix);
        if (!ok || !QFileInfo::exists(side))
            continue;
        const QString sideLink = damaged + QLatin1String(suffix);
        ok = ::link(QFile::encodeName(side).constData(), QFile::encodeName(sideLink).constData())
            == 0;
        if (ok) {
            linked << sideLink;
            sideFiles << side;
        }
    }
    if (!ok) {
        undoLinks();
        *error = QStringLiteral("the damaged file could not be kept aside");
        return false;
    }
    // A journal beside the new file would be played back into it: the side
    // files go first (they are kept under the damaged name).
    for (const QString &side : qAsConst(sideFiles))
        QFile::remove(side);
    if (::rename(QFile::encodeName(newPath).constData(), QFile::encodeName(path).constData())
        != 0) {
        for (const QString &side : qAsConst(sideFiles)) {
            const QString kept = damaged + side.mid(path.size());
            ::link(QFile::encodeName(kept).constData(), QFile::encodeName(side).constData());
        }
        undoLinks();
        *error = QStringLiteral("the rebuilt file could not be put in place");
        return false;
    }
    return true;
}
