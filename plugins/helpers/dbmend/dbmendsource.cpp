#include "dbmendsource.h"

#include "core/dbintegrity.h"

#include <QUrl>

#include <sqlite3.h>

#include <memory>

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

Statement prepare(sqlite3 *handle, const QByteArray &sql)
{
    sqlite3_stmt *compiled = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), sql.size(), &compiled, nullptr) != SQLITE_OK)
        compiled = nullptr;
    return Statement(compiled, sqlite3_finalize);
}

QByteArray textOf(sqlite3_stmt *row, int column)
{
    return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(row, column)),
                      sqlite3_column_bytes(row, column));
}

} // namespace

DbMendSource::DbMendSource(const QDeadlineTimer &deadline)
    : m_deadline(deadline)
{ }

DbMendSource::~DbMendSource()
{
    sqlite3_close(m_handle);
}

bool DbMendSource::open(const QString &path, QString *error)
{
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?mode=ro";
    const int opened = sqlite3_open_v2(uri.constData(), &m_handle,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    // With writable_schema on, SQLite passes over schema entries it cannot
    // parse instead of refusing the whole file.
    if (opened != SQLITE_OK
        || sqlite3_exec(m_handle, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr)
            != SQLITE_OK) {
        *error = QStringLiteral("its schema cannot be read");
        return false;
    }
    sqlite3_limit(m_handle, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(m_handle, SQLITE_LIMIT_LENGTH, DBIntegrity::kMaxValueBytes);
    stopAtDeadline(m_handle, &m_deadline);
    return true;
}

void DbMendSource::stopAtDeadline(sqlite3 *handle, const QDeadlineTimer *deadline)
{
    // Looked at every few steps of SQLite's machine: a short but costly
    // statement is stopped too.
    const int steps = 100;
    sqlite3_progress_handler(
        handle, steps,
        [](void *timer) {
            return static_cast<const QDeadlineTimer *>(timer)->hasExpired() ? 1 : 0;
        },
        const_cast<QDeadlineTimer *>(deadline));
}

QByteArray DbMendSource::encoding()
{
    const Statement statement = prepare(m_handle, "PRAGMA encoding");
    return statement && sqlite3_step(statement.get()) == SQLITE_ROW ? textOf(statement.get(), 0)
                                                                    : QByteArray();
}

bool DbMendSource::readEntries(QList<Entry> *entries, QString *error)
{
    const Table schema { "sqlite_master", { "type", "name", "sql" }, "rowid" };
    const bool read = readRows(
        schema,
        [entries](sqlite3_stmt *row) {
            entries->append({ textOf(row, 1), textOf(row, 2), textOf(row, 3) });
            return true;
        },
        error);
    if (read && entries->isEmpty())
        *error = QStringLiteral("its schema cannot be read");
    return read && !entries->isEmpty();
}

bool DbMendSource::describe(const QByteArray &tableName, Table *table, QString *error)
{
    table->name = tableName;
    QList<QByteArray> names;
    {
        const Statement columns
            = prepare(m_handle, "SELECT name, hidden FROM pragma_table_xinfo(?) ORDER BY cid");
        if (!columns) {
            *error = QStringLiteral("the columns of \"%1\" cannot be read")
                         .arg(QString::fromUtf8(tableName));
            return false;
        }
        sqlite3_bind_text(columns.get(), 1, tableName.constData(), tableName.size(),
                          SQLITE_TRANSIENT);
        int result = SQLITE_ROW;
        while ((result = sqlite3_step(columns.get())) == SQLITE_ROW) {
            names << textOf(columns.get(), 0).toLower();
            // Generated columns are computed again by the new file.
            if (sqlite3_column_int(columns.get(), 1) == 0)
                table->columns << textOf(columns.get(), 0);
        }
        if (result != SQLITE_DONE || table->columns.isEmpty()) {
            *error = QStringLiteral("the columns of \"%1\" cannot be read")
                         .arg(QString::fromUtf8(tableName));
            return false;
        }
    }
    // The rowid is read by the first of its names no column takes; a table
    // WITHOUT ROWID has none.
    for (const QByteArray &name :
         { QByteArray("_rowid_"), QByteArray("rowid"), QByteArray("oid") }) {
        if (names.contains(name))
            continue;
        if (prepare(m_handle, "SELECT " + name + " FROM " + quoted(tableName)))
            table->rowid = name;
        break;
    }
    return true;
}

bool DbMendSource::readRows(const Table &table, const RowVisitor &visit, QString *error)
{
    const bool keyed = !table.rowid.isEmpty();
    const QByteArray select = "SELECT " + columnList(table, keyed) + " FROM " + quoted(table.name);
    const Statement forward
        = prepare(m_handle, select + (keyed ? " ORDER BY " + table.rowid : QByteArray()));
    if (!forward)
        return failed(sqlite3_errcode(m_handle), table.name, error);
    qint64 lastRowid = 0;
    bool anyRead = false;
    bool stopped = false;
    int result = step(forward.get(), table, visit, &lastRowid, &anyRead, &stopped);
    if (stopped)
        return false;
    if (result == SQLITE_DONE)
        return true;
    // A damaged page: the rows behind it are read from the table's end, when
    // the table has keys to meet the rows read already by.
    if ((result & 0xff) != SQLITE_CORRUPT)
        return failed(result, table.name, error);
    if (!keyed)
        return true;
    const Statement backward
        = prepare(m_handle,
                  select + (anyRead ? " WHERE " + table.rowid + " > ?" : QByteArray())
                      + " ORDER BY " + table.rowid + " DESC");
    if (!backward)
        return failed(sqlite3_errcode(m_handle), table.name, error);
    if (anyRead)
        sqlite3_bind_int64(backward.get(), 1, lastRowid);
    qint64 unused = 0;
    bool unusedRead = false;
    result = step(backward.get(), table, visit, &unused, &unusedRead, &stopped);
    if (stopped)
        return false;
    return result == SQLITE_DONE || (result & 0xff) == SQLITE_CORRUPT
        || failed(result, table.name, error);
}

int DbMendSource::step(sqlite3_stmt *statement, const Table &table, const RowVisitor &visit,
                       qint64 *lastRowid, bool *anyRead, bool *stopped)
{
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        if (!visit(statement)) {
            *stopped = true;
            break;
        }
        if (!table.rowid.isEmpty())
            *lastRowid = sqlite3_column_int64(statement, 0);
        *anyRead = true;
    }
    return result;
}

bool DbMendSource::failed(int result, const QByteArray &tableName, QString *error) const
{
    if (m_deadline.hasExpired())
        *error = QStringLiteral("the rebuild took too long");
    else
        *error = QStringLiteral("\"%1\" cannot be read: %2")
                     .arg(QString::fromUtf8(tableName), QString::fromUtf8(sqlite3_errstr(result)));
    return false;
}

QByteArray DbMendSource::quoted(const QByteArray &name)
{
    return '"' + QByteArray(name).replace('"', "\"\"") + '"';
}

QByteArray DbMendSource::columnList(const Table &table, bool withRowid)
{
    QList<QByteArray> names;
    if (withRowid)
        names << table.rowid;
    for (const QByteArray &column : table.columns)
        names << quoted(column);
    return names.join(", ");
}
