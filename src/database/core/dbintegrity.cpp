#include "core/dbintegrity.h"

#include "core/dbcheckcopy.h"
#include "core/dbfilesizesignalblock.h"
#include "core/timeoutscale.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>

namespace {

// How many virtual-machine steps pass between two looks at the clock: small,
// so that a short but costly statement is stopped too.
const int kProgressSteps = 100;
// A file held by a writer is looked at again this often.
const int kBusyPollMs = 20;
// What one step of the copy reads: at most some milliseconds of work.
const int kCopyStepPages = 64;
// How long a copy that a writer keeps restarting is taken in steps; after
// that the rest is read in one step, which the writers wait for.
const int kCopySettleMs = 10000;

// A failure to write the copy (or SQLite's scratch files): the disk is full
// or refuses the write. It says nothing about the file being checked.
bool isScratchWriteFailure(int code)
{
    switch (code & 0xff) {
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_NOMEM:
        return true;
    case SQLITE_IOERR:
        // A read of the checked file that fails is its damage.
        return code != SQLITE_IOERR && code != SQLITE_IOERR_READ
            && code != SQLITE_IOERR_SHORT_READ;
    default:
        return false;
    }
}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

const int DBIntegrity::kMaxValueBytes = 64 * 1024 * 1024;

DBIntegrity::DBIntegrity(int busyTimeoutMs, int timeLimitMs)
    : m_busyTimeoutMs(qMax(0, busyTimeoutMs))
    , m_timeLimitMs(timeLimitMs)
    , m_settleMs(TimeoutScale::scaled(kCopySettleMs))
{
}

DBIntegrity::Verdict DBIntegrity::check(const QString &filePath, const QString &connectionName)
{
    if (!QFileInfo::exists(filePath))
        return Missing;
    if (m_cancelled)
        return Cancelled;
    // What a killed check of the same file left: full copies of the user's data.
    DBCheckCopy::removeLeftovers(filePath);
    const Verdict verdict = runCheck(filePath, connectionName);
    QSqlDatabase::removeDatabase(connectionName);
    return verdict;
}

void DBIntegrity::cancel()
{
    m_cancelled = true;
    QMutexLocker locker(&m_runningMutex);
    if (m_running)
        sqlite3_interrupt(m_running);
}

int DBIntegrity::onProgress(void *self)
{
    auto *integrity = static_cast<DBIntegrity *>(self);
    return integrity->m_cancelled || integrity->m_timer.hasExpired(integrity->m_timeLimitMs) ? 1
                                                                                             : 0;
}

int DBIntegrity::onBusy(void *self, int count)
{
    auto *integrity = static_cast<DBIntegrity *>(self);
    if (count == 0)
        integrity->m_busyTimer.start();
    // A short wait at a time, so that a cancel is answered at once.
    if (integrity->m_cancelled || integrity->m_busyTimer.hasExpired(integrity->m_busyTimeoutMs))
        return 0;
    QThread::msleep(kBusyPollMs);
    return 1;
}

DBIntegrity::Verdict DBIntegrity::verdictOf(int code) const
{
    switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
        return Intact;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return m_cancelled ? Cancelled : Busy;
    case SQLITE_INTERRUPT:
        return m_cancelled ? Cancelled : Unfinished;
    case SQLITE_TOOBIG:
        return Unfinished;
    default:
        return isScratchWriteFailure(code) ? Unfinished : Damaged;
    }
}

DBIntegrity::Verdict DBIntegrity::copyInSteps(sqlite3 *source, sqlite3 *copy)
{
    sqlite3_backup *backup = sqlite3_backup_init(copy, "main", source, "main");
    if (!backup)
        return verdictOf(sqlite3_errcode(copy));
    int stepped = SQLITE_OK;
    int pages = kCopyStepPages;
    int remaining = -1;
    QElapsedTimer copying;
    copying.start();
    do {
        if (m_cancelled)
            break;
        if (m_timer.hasExpired(m_timeLimitMs)) {
            stepped = SQLITE_INTERRUPT;
            break;
        }
        // The file is read only for the length of a step: a writer waits at
        // most that long.
        stepped = sqlite3_backup_step(backup, pages);
        // A writer's commit starts the copy again. One that keeps doing so
        // past the settling time waits once for the rest to be read.
        const int left = sqlite3_backup_remaining(backup);
        if (remaining >= 0 && left > remaining && copying.hasExpired(m_settleMs))
            pages = -1;
        remaining = left;
    } while (stepped == SQLITE_OK);
    const int finished = sqlite3_backup_finish(backup);
    if (m_cancelled)
        return Cancelled;
    return verdictOf(stepped == SQLITE_DONE ? finished : stepped);
}

DBIntegrity::Verdict DBIntegrity::checkCopy(sqlite3 *copy)
{
    sqlite3_limit(copy, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    sqlite3_progress_handler(copy, kProgressSteps, &DBIntegrity::onProgress, this);
    {
        QMutexLocker locker(&m_runningMutex);
        m_running = copy;
    }
    Verdict verdict = Damaged;
    sqlite3_stmt *statement = nullptr;
    int code = sqlite3_prepare_v2(copy, "PRAGMA integrity_check", -1, &statement, nullptr);
    if (code == SQLITE_OK)
        code = sqlite3_step(statement);
    if (code == SQLITE_ROW) {
        const auto *answer = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
        verdict = answer && qstrcmp(answer, "ok") == 0 ? Intact : Damaged;
    } else {
        verdict = verdictOf(code);
        if (verdict == Intact)
            verdict = Damaged;
    }
    sqlite3_finalize(statement);
    {
        QMutexLocker locker(&m_runningMutex);
        m_running = nullptr;
    }
    sqlite3_progress_handler(copy, 0, nullptr, nullptr);
    return verdict;
}

DBIntegrity::Verdict DBIntegrity::runCheck(const QString &filePath, const QString &connectionName)
{
    // A file-size limit below the copy's size fails the copy as a full disk
    // does, in whatever program the check runs.
    const DBFileSizeSignalBlock sizeLimitFailsWrites;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(filePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        return Damaged;
    sqlite3 *source = handleOf(db);
    // The copy lives beside the file, owner-only like it, for the check. It
    // needs no journal: nothing of it is kept.
    const DBCheckCopy copyFile(filePath);
    sqlite3 *copy = nullptr;
    if (!source || !copyFile.isMade()
        || sqlite3_open_v2(QFile::encodeName(copyFile.path()).constData(), &copy,
                           SQLITE_OPEN_READWRITE, nullptr)
            != SQLITE_OK
        || sqlite3_extended_result_codes(copy, 1) != SQLITE_OK
        || sqlite3_exec(copy, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr,
                        nullptr, nullptr)
            != SQLITE_OK) {
        sqlite3_close(copy);
        db.close();
        return source ? Unfinished : Damaged;
    }
    m_timer.start();
    sqlite3_busy_handler(source, &DBIntegrity::onBusy, this);
    Verdict verdict = copyInSteps(source, copy);
    sqlite3_busy_handler(source, nullptr, nullptr);
    db.close();
    if (verdict == Intact)
        verdict = checkCopy(copy);
    sqlite3_close(copy);
    return verdict;
}
