#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The schema scans of one database file: whether a table, a column or an index
// exists. A file with a table-definition cache (one object per file) answers
// table and column questions from it while it holds anything; the cache is
// filled by load() from one query over sqlite_master and emptied by clear()
// when its file closes. The static forms ask the file every time. Column names
// compare by the table's column list, as SQLite compares them (ASCII letters
// without case), never by a substring of the CREATE text.
class DBSchemaScan
{
public:
    // Empties the cache, then fills it with every table of the file.
    void load(const QSqlDatabase &db);
    void clear();
    bool isEmpty() const { return m_sql.isEmpty(); }

    bool isTableExist(const QSqlDatabase &db, const QString &tableName) const;
    bool isColumnExist(const QSqlDatabase &db, const QString &tableName,
                       const QString &columnName) const;

    // Without a cache.
    static bool tableExists(const QSqlDatabase &db, const QString &tableName);
    static bool columnExists(const QSqlDatabase &db, const QString &tableName,
                             const QString &columnName);
    // The index named table name + suffix exists on that table.
    static bool isIndexExist(const QSqlDatabase &db, const QString &tableName,
                             const QString &indexSuffix);
    // A table of the bare name (one outer pair of double quotes removed) exists.
    static bool bareTableExists(const QSqlDatabase &db, const QString &tableName);
    // The columns of a table in order; `schema` names an attached database.
    static QStringList columnsOf(const QSqlDatabase &db, const QString &tableName,
                                 const QString &schema = QStringLiteral("main"));

private:
    QMap<QString, QString> m_sql;
    QMap<QString, QStringList> m_columns;
};
