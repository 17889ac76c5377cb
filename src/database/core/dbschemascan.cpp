/*
 * Answers whether tables, columns and indexes exist, from a cache of one file's schema or by a
 * query. load() fills two maps keyed by table name; isTableExist() and isColumnExist() answer from
 * them alone while the first holds an entry, and otherwise fall back to tableExists() and
 * columnExists(). A table created after load() filled the cache is therefore seen by them only
 * after another load() or a clear(). The static methods do not touch the cache.
 */
#include "core/dbschemascan.h"

#include "core/appcontext.h"
#include "core/dbsql.h"

#include <QSqlQuery>

namespace {

// SQLite compares column names with ASCII letters folded, nothing else.
bool sameSqlColumnName(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    // "ID" and "id" match, since 'I' (73) becomes 105; "É" and "é" stay different, as in SQLite.
    const auto fold = [](ushort c) { return (c >= 'A' && c <= 'Z') ? ushort(c + 32) : c; };
    for (int i = 0; i < a.size(); ++i) {
        if (fold(a.at(i).unicode()) != fold(b.at(i).unicode()))
            return false;
    }
    return true;
}

bool firstValueNonZero(QSqlQuery &query)
{
    return query.next() && query.value(0).toInt() != 0;
}

} // namespace

void DBSchemaScan::load(const QSqlDatabase &db)
{
    // Emptied first: if the query then fails, later questions go to the file and not to old
    // entries.
    clear();
    QSqlQuery query(db);
    // One query for every table's text and columns.
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT m.name, m.sql, p.name FROM sqlite_master AS m "
                                    "LEFT JOIN pragma_table_info(m.name) AS p "
                                    "WHERE m.type = 'table' ORDER BY m.name, p.cid")))
        return;
    while (query.next()) {
        const QString table = query.value(0).toString();
        // The join repeats a table once for each column, so this stores the same text again while
        // the list below gains one name.
        m_sql.insert(table, query.value(1).toString());
        QStringList &columns = m_columns[table];
        // The LEFT JOIN gives a table without listed columns one row with a NULL name; it keeps
        // its entry, with an empty list.
        if (!query.value(2).isNull())
            columns.append(query.value(2).toString());
    }
}

void DBSchemaScan::clear()
{
    m_sql.clear();
    m_columns.clear();
}

bool DBSchemaScan::isTableExist(const QSqlDatabase &db, const QString &tableName) const
{
    if (!isEmpty())
        return m_sql.contains(tableName);
    return tableExists(db, tableName);
}

bool DBSchemaScan::isColumnExist(const QSqlDatabase &db, const QString &tableName,
                                 const QString &columnName) const
{
    if (isEmpty())
        return columnExists(db, tableName, columnName);
    // An unknown table gives an empty list, and so false.
    const QStringList columns = m_columns.value(tableName);
    for (const QString &column : columns) {
        if (sameSqlColumnName(column, columnName))
            return true;
    }
    return false;
}

bool DBSchemaScan::tableExists(const QSqlDatabase &db, const QString &tableName)
{
    QSqlQuery query(db);
    if (!DBSql::exec(
            query, QStringLiteral("SELECT 1 FROM sqlite_master where type = 'table' and  name = ?"),
            { tableName }))
        return false;
    return firstValueNonZero(query);
}

bool DBSchemaScan::columnExists(const QSqlDatabase &db, const QString &tableName,
                                const QString &columnName)
{
    QSqlQuery query(db);
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT 1 FROM sqlite_master AS m "
                                    "JOIN pragma_table_info(m.name) AS p "
                                    "WHERE m.type = 'table' AND m.name = ? "
                                    "AND p.name = ? COLLATE NOCASE"),
                     { tableName, columnName }))
        return false;
    return firstValueNonZero(query);
}

bool DBSchemaScan::isIndexExist(const QSqlDatabase &db, const QString &tableName,
                                const QString &indexSuffix)
{
    // With table "msg" and suffix "_idx" the index has to be named "msg_idx" and belong to "msg".
    QSqlQuery query(db);
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT * FROM sqlite_master WHERE type = 'index' "
                                    "AND tbl_name = ? AND name = ?"),
                     { tableName, tableName + indexSuffix }))
        return false;
    return query.next();
}

bool DBSchemaScan::bareTableExists(const QSqlDatabase &db, const QString &tableName)
{
    // sqlite_master holds names without their quotes, so a name passed with them would match
    // nothing unless they are removed first.
    const QString bare = AppContext::bareTableName(tableName);
    QSqlQuery query(db);
    return DBSql::exec(query,
                       QStringLiteral("SELECT name FROM sqlite_master where type = 'table' and "
                                      "name = ?"),
                       { bare })
        && query.next();
}

QStringList DBSchemaScan::columnsOf(const QSqlDatabase &db, const QString &tableName,
                                    const QString &schema)
{
    // The list comes back empty both for an unknown table and for a failed query.
    QStringList columns;
    QSqlQuery query(db);
    if (!DBSql::exec(query, QStringLiteral("SELECT name FROM pragma_table_info(?, ?) ORDER BY cid"),
                     { tableName, schema }))
        return columns;
    while (query.next())
        columns.append(query.value(0).toString());
    return columns;
}
