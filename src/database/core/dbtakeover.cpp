/*
 * Copies chosen tables from an attached database file into the main one. run() attaches the
 * source, opens a transaction, calls copyTable() for each table in list order, then the caller's
 * follow-up, and commits. The first failure stops the sequence and rolls it back, and the source
 * is detached before the outcome is reported.
 */
#include "core/dbtakeover.h"

#include "core/dbschemascan.h"
#include "core/dbsql.h"
#include "log/clogmanger.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const char kTakeOverSchema[] = "basicInfo";

// The destination's columns the source has too, in the destination's order.
QStringList sharedColumns(const QStringList &destination, const QStringList &source)
{
    QStringList shared;
    for (const QString &column : destination) {
        for (const QString &candidate : source) {
            // SQLite ignores ASCII case in column names, so "Jid" and "jid" are the same column.
            // The destination's spelling is kept, and the break adds each destination column once
            // at most.
            if (column.compare(candidate, Qt::CaseInsensitive) == 0) {
                shared.append(column);
                break;
            }
        }
    }
    return shared;
}

// Copies one table; true also when it is skipped.
DBSql::Result copyTable(const QSqlDatabase &db, const DBTakeOver::Table &table)
{
    const QStringList destination = DBSchemaScan::columnsOf(db, table.name);
    const QStringList source
        = DBSchemaScan::columnsOf(db, table.name, QString::fromLatin1(kTakeOverSchema));
    const QStringList columns = sharedColumns(destination, source);
    DBSql::Result skipped;
    skipped.ok = true;
    // An empty column list means there is nothing to copy, and that counts as success so the
    // remaining tables still get their turn.
    if (destination.isEmpty() || source.isEmpty() || columns.isEmpty())
        return skipped;
    // Naming the columns on both sides pairs them by name, so the two tables may differ in column
    // order or have extra columns.
    QString sql = QStringLiteral("INSERT INTO main.") + DBSql::quoteIdentifier(table.name)
        + QStringLiteral(" (") + DBSql::quoteIdentifierList(columns) + QStringLiteral(") SELECT ")
        + DBSql::quoteIdentifierList(columns) + QStringLiteral(" FROM basicInfo.")
        + DBSql::quoteIdentifier(table.name);
    QVariantList values;
    if (!table.keyColumn.isEmpty()) {
        const QString filter = QStringLiteral(" WHERE ") + DBSql::quoteIdentifier(table.keyColumn)
            + QStringLiteral(" IN (") + DBSql::inPlaceholders(table.keys.size())
            + QStringLiteral(")");
        sql += filter;
        // One value per placeholder, in key order; the DELETE below has the same number of
        // placeholders and binds this same list.
        for (const QString &key : table.keys)
            values.append(key);
    }
    // The delete must come before the insert, or old rows could collide with the copies. With keys
    // a and b and only a in the source, the file's row for b stays. keyColumn has to be set, as
    // the statement is built around it.
    if (table.replace) {
        // The file's rows of the keys the source holds make way for the copies.
        const DBSql::Result dropped = DBSql::run(
            db,
            QStringLiteral("DELETE FROM main.") + DBSql::quoteIdentifier(table.name)
                + QStringLiteral(" WHERE ") + DBSql::quoteIdentifier(table.keyColumn)
                + QStringLiteral(" IN (SELECT ") + DBSql::quoteIdentifier(table.keyColumn)
                + QStringLiteral(" FROM basicInfo.") + DBSql::quoteIdentifier(table.name)
                + QStringLiteral(" WHERE ") + DBSql::quoteIdentifier(table.keyColumn)
                + QStringLiteral(" IN (") + DBSql::inPlaceholders(table.keys.size())
                + QStringLiteral("))"),
            values);
        if (!dropped.ok)
            return dropped;
    }
    return DBSql::run(db, sql, values);
}

} // namespace

bool DBTakeOver::run(const QSqlDatabase &db, const QString &sourcePath,
                     const QList<Table> &tables, const std::function<bool()> &followUp,
                     const char *operation)
{
    const auto fail = [&](const QString &error) {
        IMLOG_ERROR << operation << "(),ERROR:导入失败.file=" << sourcePath
                    << QStringLiteral("，数据库错误:") << error;
        return false;
    };
    const DBSql::Result attached = DBSql::run(
        db, QStringLiteral("ATTACH DATABASE ? AS basicInfo"), { sourcePath });
    if (!attached.ok)
        return fail(attached.error.text());

    // transaction(), commit() and rollback() are not const, so they need this copy, which refers
    // to the same connection.
    QSqlDatabase connection = db;
    // A null string stands for success so far, and the steps below test it before going on.
    QString error;
    if (!connection.transaction()) {
        error = connection.lastError().text();
    } else {
        for (const Table &table : tables) {
            const DBSql::Result copied = copyTable(db, table);
            if (!copied.ok) {
                error = copied.error.text();
                break;
            }
        }
        // The follow-up sees the copied rows inside the transaction and is skipped once a copy has
        // failed.
        if (error.isNull() && followUp && !followUp())
            error = QStringLiteral("follow-up failed");
        if (error.isNull() && !connection.commit())
            error = connection.lastError().text();
        // A failed commit can leave the transaction open, so it is rolled back as well.
        if (!error.isNull())
            connection.rollback();
    }
    // This waits until the transaction has ended, because SQLite does not detach a database in the
    // middle of one.
    DBSql::run(db, QStringLiteral("DETACH DATABASE basicInfo"));
    if (!error.isNull())
        return fail(error);
    return true;
}
