#include "core/dbintegrity.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const int kSqliteBusy = 5;
const int kSqliteLocked = 6;

bool isLockError(const QSqlError &error)
{
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric) & 0xff;
    return numeric && (code == kSqliteBusy || code == kSqliteLocked);
}

} // namespace

DBIntegrity::Verdict DBIntegrity::check(const QString &filePath, const QString &connectionName,
                                        int busyTimeoutMs)
{
    if (!QFileInfo::exists(filePath))
        return Missing;
    Verdict verdict = Damaged;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(filePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1")
                                 .arg(qMax(0, busyTimeoutMs)));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next())
                verdict = query.value(0).toString() == QLatin1String("ok") ? Intact : Damaged;
            else if (isLockError(query.lastError()))
                verdict = Busy;
            query.clear();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    return verdict;
}
