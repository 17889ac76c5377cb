#include "dbmendrepair.h"

#include "dbmendrebuild.h"
#include "dbmendworkfolder.h"

#include "core/dbintegrity.h"
#include "core/timeoutscale.h"
#include "platform.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

#include <sqlite3.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long a file still held by another process is waited for.
const int kUnusedWaitMs = 30000;
// How long one rebuild may take.
const int kRebuildTimeoutMs = 600000;
// How long one integrity check may take.
const int kCheckTimeoutMs = 600000;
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

// Whether something of that name is there, a link included; its own kind in
// `regular` (a link is not followed).
bool existsAs(const QString &path, bool *regular)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    *regular = S_ISREG(info.st_mode);
    return true;
}

// The schema as SQLite reads it from the file, "|"-joined rows in order; the
// side files left out when `mainFileOnly` (SQLite reads an "immutable" file
// alone). False when it cannot be read.
bool readSchema(const QString &path, bool mainFileOnly, QStringList *schema)
{
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded()
        + (mainFileOnly ? "?immutable=1" : "?mode=ro");
    sqlite3 *handle = nullptr;
    const int opened = sqlite3_open_v2(uri.constData(), &handle,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> database(handle, sqlite3_close);
    if (opened != SQLITE_OK)
        return false;
    sqlite3_stmt *compiled = nullptr;
    if (sqlite3_prepare_v2(handle,
                           "SELECT type, name, tbl_name, sql FROM sqlite_master "
                           "ORDER BY type, name",
                           -1, &compiled, nullptr)
        != SQLITE_OK)
        return false;
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> owned(compiled, sqlite3_finalize);
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(compiled)) == SQLITE_ROW) {
        QStringList row;
        for (int column = 0; column < 4; ++column)
            row << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(compiled, column)));
        schema->append(row.join(QLatin1Char('|')));
    }
    return result == SQLITE_DONE;
}

// Whether the file read through its -wal has other tables than the file
// alone (or either cannot be read).
bool logChangesTables(const QString &path)
{
    QStringList own, withLog;
    return !readSchema(path, true, &own) || !readSchema(path, false, &withLog) || own != withLog;
}

QString integrityConnectionName()
{
    return QStringLiteral("dbmend_check_%1").arg(quintptr(QThread::currentThreadId()));
}

DBIntegrity::Verdict integrityOf(const QString &path)
{
    DBIntegrity integrity(0, TimeoutScale::scaled(kCheckTimeoutMs));
    return integrity.check(path, integrityConnectionName());
}

// A rebuilt file is a repair only when it passes the check and holds tables:
// an empty file passes too, but replacing anything with it loses everything.
bool isUsableRebuild(const QString &path)
{
    if (integrityOf(path) != DBIntegrity::Intact)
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

// Rolls back a hot journal beside the file, as SQLite does when the program
// opens it: the first read of a read-write connection plays it back. False
// when that could not be done (a damaged file is left to the rebuild).
bool rollBackJournal(const QString &path)
{
    sqlite3 *handle = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle,
                                       SQLITE_OPEN_READWRITE, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> database(handle, sqlite3_close);
    if (opened != SQLITE_OK)
        return false;
    const int read = sqlite3_exec(handle, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    return read == SQLITE_OK || (read & 0xff) == SQLITE_CORRUPT || (read & 0xff) == SQLITE_NOTADB;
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
    // What a killed run left beside the file: copies of the user's data.
    DbMendWorkFolder::removeLeftovers(QFileInfo(path).absolutePath());
    // A link is followed to the file it names, which is repaired in its own
    // folder, where SQLite keeps its side files; the link stays.
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty()) {
        *outcome = QStringLiteral("not there, nothing to do");
        return true;
    }
    if (QFileInfo(target).absolutePath() != QFileInfo(path).absolutePath())
        DbMendWorkFolder::removeLeftovers(QFileInfo(target).absolutePath());
    if (!QFileInfo(target).isFile()) {
        *outcome = QStringLiteral("not a regular file, left as it is");
        return false;
    }
    // A side file that is a pipe or a device would be waited on for ever by
    // SQLite's check and by the copy: only regular ones are read.
    bool hasWal = false;
    for (const char *suffix : kSideSuffixes) {
        bool regular = false;
        if (!existsAs(target + QLatin1String(suffix), &regular))
            continue;
        if (!regular) {
            *outcome = QStringLiteral("its %1 file is not a regular file, left as it is")
                           .arg(QLatin1String(suffix));
            return false;
        }
        hasWal = hasWal || QLatin1String(suffix) == QLatin1String("-wal");
    }
    if (!waitUntilUnused(target)) {
        *outcome = QStringLiteral("still in use by another process, left as it is");
        return false;
    }
    // Reading a file through its log makes SQLite write an index of the log
    // (-shm) beside it: such a file is read from its working copy only.
    std::unique_ptr<DbMendWorkFolder> work;
    QString copy;
    if (hasWal && !makeWorkingCopy(target, &work, &copy, outcome))
        return false;
    // A write-ahead log names no database: one left beside the file by
    // another database is read as this file's latest pages. What can be seen
    // is whether the log changes the file's tables; such a log is never taken
    // as the file's own (a log of its own that still holds a schema change is
    // told the same way).
    const bool hasLog = hasWal && QFileInfo(target + QStringLiteral("-wal")).size() > 0;
    const DBIntegrity::Verdict verdict = integrityOf(hasWal ? copy : target);
    if (verdict == DBIntegrity::Intact) {
        // A file that passes the check only as that other database is not
        // called sound, and is left alone.
        if (hasLog && logChangesTables(copy)) {
            *outcome = QStringLiteral("its -wal file changes its tables and may be another "
                                      "database's, left as it is");
            return false;
        }
        *outcome = QStringLiteral("sound, left as it is");
        return true;
    }
    const QString unfinished
        = QStringLiteral("its check did not finish within its bounds, left as it is");
    // A journal left by a crash keeps a read-only check from the file (it
    // cannot be rolled back there): the working copy below plays it back
    // first and is checked then.
    const bool crashJournal = !hasLog && QFileInfo::exists(target + QStringLiteral("-journal"));
    if (verdict == DBIntegrity::Unfinished && !crashJournal) {
        *outcome = unfinished;
        return false;
    }
    if (!work && !makeWorkingCopy(target, &work, &copy, outcome))
        return false;
    // The rebuild reads the copy alone then; the log stays with the damaged
    // file's other side files.
    QString logNote;
    if (hasLog && logChangesTables(copy)) {
        QFile::remove(copy + QStringLiteral("-wal"));
        QFile::remove(copy + QStringLiteral("-shm"));
        logNote = QStringLiteral("; its -wal file changes its tables and may be another "
                                 "database's: left out and kept with the damaged copy");
    }
    // A journal left by a crash is played back on the working copy, as the
    // program plays it back when it opens the file: the file is what that
    // leaves, sound or not. (A file with a log as well is left to the
    // rebuild: opening it to write would fold the log into it.)
    if (!hasLog && QFileInfo::exists(copy + QStringLiteral("-journal"))) {
        if (!rollBackJournal(copy)) {
            *outcome = QStringLiteral("its -journal could not be rolled back, left as it is");
            return false;
        }
        switch (integrityOf(copy)) {
        case DBIntegrity::Intact:
            *outcome = QStringLiteral("sound once its -journal is rolled back, left as it is");
            return true;
        case DBIntegrity::Unfinished:
            *outcome = unfinished;
            return false;
        default:
            break;
        }
    }
    const QString rebuilt = work->path() + QStringLiteral("/rebuilt.db");
    QString error;
    QStringList losses;
    if (!rebuild(copy, rebuilt, &error, &losses) || !replaceWithRebuilt(target, rebuilt, &error)) {
        *outcome = error + QStringLiteral(", left as it is");
        return false;
    }
    *outcome = QStringLiteral("repaired") + logNote;
    for (const QString &loss : qAsConst(losses))
        *outcome += QStringLiteral("; ") + loss;
    return true;
}

// The work happens in a folder beside the file, so that the final rename
// stays on one file system; the folder goes with everything in it.
bool DbMendRepair::makeWorkingCopy(const QString &path, std::unique_ptr<DbMendWorkFolder> *work,
                                   QString *copy, QString *outcome)
{
    work->reset(new DbMendWorkFolder(path));
    if (!(*work)->isMade()) {
        *outcome = QStringLiteral("no temporary folder, left as it is");
        return false;
    }
    *copy = (*work)->path() + QStringLiteral("/copy.db");
    bool copied = copyInto(path, *copy);
    for (const char *suffix : kSideSuffixes) {
        const QString side = path + QLatin1String(suffix);
        bool regular = false;
        if (copied && existsAs(side, &regular))
            copied = regular && copyInto(side, *copy + QLatin1String(suffix));
    }
    if (!copied)
        *outcome = QStringLiteral("could not be copied, left as it is");
    return copied;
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

bool DbMendRepair::rebuild(const QString &copyPath, const QString &newPath, QString *error,
                           QStringList *losses)
{
    {
        DbMendRebuild rebuild(copyPath, newPath, TimeoutScale::scaled(kRebuildTimeoutMs));
        if (!rebuild.run(error))
            return false;
        *losses = rebuild.losses();
    }
    if (isUsableRebuild(newPath))
        return true;
    *error = QStringLiteral("nothing sound could be rebuilt");
    return false;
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
