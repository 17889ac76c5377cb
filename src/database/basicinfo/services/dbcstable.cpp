#include "basicinfo/services/dbcstable.h"

#include "core/db.h"
#include "core/dbsql.h"
#include "log/clogmanger.h"

#include <QSqlQuery>

bool DBCsTable::runLogged(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
                          const char *message, const QString &key)
{
    const DBSql::Result result = DBSql::run(db, sql, values);
    if (!result.ok)
        IMLOG_ERROR << QString::fromUtf8(message) << key << QStringLiteral("，数据库错误:")
                    << result.error.text();
    return result.ok;
}

bool DBCsTable::runLoggedWithoutKey(const QSqlDatabase &db, const QString &sql,
                                    const QVariantList &values, const char *message)
{
    const DBSql::Result result = DBSql::run(db, sql, values);
    if (!result.ok)
        IMLOG_ERROR << QString::fromUtf8(message) << result.error.text();
    return result.ok;
}

bool DBCsTable::hasRow(const QSqlDatabase &db, const QString &sql, const QString &key)
{
    QSqlQuery query(db);
    return DBSql::exec(query, sql, { DBSql::nonNull(key) }) && query.next();
}

QVariant DBCsTable::firstValue(const QSqlDatabase &db, const QString &sql, const QString &key,
                               const QVariant &missing)
{
    QSqlQuery query(db);
    if (DBSql::exec(query, sql, { DBSql::nonNull(key) }) && query.next())
        return query.value(0);
    return missing;
}

bool DBCsTable::isMarked(const QString &selectSql, const QString &id)
{
    return !id.isEmpty() && hasRow(DB::getBasicInfoDB(), selectSql, id);
}

void DBCsTable::saveMark(const QString &insertSql, const char *message, const QString &id)
{
    // A stored id is kept in the same statement that looks for it: another
    // writer that stored it first is no failure. The empty id (a null one
    // too, never a row of NULL per call) is never taken for stored: saved
    // again, it is refused on the key and logged.
    const QString statement
        = id.isEmpty() ? insertSql : insertSql + QStringLiteral(" ON CONFLICT DO NOTHING");
    runLogged(DB::getBasicInfoThreadDB(), statement, { DBSql::nonNull(id) }, message, id);
}
