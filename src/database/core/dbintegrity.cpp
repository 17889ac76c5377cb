#include "core/dbintegrity.h"

#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace {

// How many virtual-machine steps pass between two looks at the clock: small,
// so that a short but costly statement is stopped too.
const int kProgressSteps = 100;

int primaryCode(const QSqlError &error)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric) & 0xff;
    return numeric ? code : -1;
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
{
}

DBIntegrity::Verdict DBIntegrity::check(const QString &filePath, const QString &connectionName)
{
    if (!QFileInfo::exists(filePath))
        return Missing;
    if (m_cancelled)
        return Cancelled;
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

DBIntegrity::Verdict DBIntegrity::runCheck(const QString &filePath, const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(filePath);
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs));
    if (!db.open())
        return Damaged;
    sqlite3 *handle = handleOf(db);
    if (!handle) {
        db.close();
        return Damaged;
    }
    m_timer.start();
    sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    sqlite3_progress_handler(handle, kProgressSteps, &DBIntegrity::onProgress, this);
    {
        QMutexLocker locker(&m_runningMutex);
        m_running = handle;
    }
    Verdict verdict = Damaged;
    {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next()) {
            verdict = query.value(0).toString() == QLatin1String("ok") ? Intact : Damaged;
        } else {
            switch (primaryCode(query.lastError())) {
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                verdict = Busy;
                break;
            case SQLITE_INTERRUPT:
                verdict = m_cancelled ? Cancelled : Unfinished;
                break;
            case SQLITE_TOOBIG:
            case SQLITE_NOMEM:
                verdict = Unfinished;
                break;
            default:
                break;
            }
        }
    }
    {
        QMutexLocker locker(&m_runningMutex);
        m_running = nullptr;
    }
    sqlite3_progress_handler(handle, 0, nullptr, nullptr);
    db.close();
    return verdict;
}
