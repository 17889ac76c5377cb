/*
 * Reads the schema and the rows out of an SQLite file that may be damaged. open() has to succeed
 * first; describe() then fills a Table with its stored columns and either a rowid name or a key,
 * and readRows() chooses readByRowid() or readByKey() by whether the rowid name is set. Both get
 * their statements from scan(), which checks the query plan before it hands one out, and both
 * follow the keys met in a DbMendRowKeys. The statements share one connection, which carries the
 * length limit and the deadline handler. Failures come back as false or null, with a text in
 * `error`.
 */
#include "dbmendsource.h"

#include "core/dbintegrity.h"
#include "dbmendrowidscan.h"
#include "dbmendrowkeys.h"

#include <QUrl>

#include <sqlite3.h>

#include <memory>

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)>;

Statement prepare(sqlite3 *handle, const QByteArray &sql)
{
    sqlite3_stmt *compiled = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), sql.size(), &compiled, nullptr) != SQLITE_OK)
        compiled = nullptr;
    return Statement(compiled, sqlite3_finalize);
}

// The bytes are copied because SQLite's pointer lasts only until the next step or the finalize. An
// SQL NULL gives an empty array, as for the `sql` of an automatic index.
QByteArray textOf(sqlite3_stmt *row, int column)
{
    return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(row, column)),
                      sqlite3_column_bytes(row, column));
}

} // namespace

// The timer is held by reference, and SQLite gets its address in open(), so it must outlive this
// object.
DbMendSource::DbMendSource(const QDeadlineTimer &deadline)
    : m_deadline(deadline)
{ }

DbMendSource::~DbMendSource()
{
    // sqlite3_close() refuses while a statement is still open. The methods here keep theirs in
    // local Statements, finalized before they return. A null handle, when open() was never called,
    // is a harmless no-op.
    sqlite3_close(m_handle);
}

bool DbMendSource::open(const QString &path, QString *error)
{
    // The path is percent-encoded so that its own characters cannot end it early: a file named
    // "a?b.db" goes in as "a%3Fb.db", and "?mode=ro" stays the only query.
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
    // A longer value makes its statement fail with an error instead of being loaded into memory.
    sqlite3_limit(m_handle, SQLITE_LIMIT_LENGTH, DBIntegrity::kMaxValueBytes);
    stopAtDeadline(m_handle, &m_deadline);
    return true;
}

void DbMendSource::stopAtDeadline(sqlite3 *handle, const QDeadlineTimer *deadline)
{
    // Looked at every few steps of SQLite's machine: a short but costly
    // statement is stopped too.
    const int steps = 100;
    // A non-zero answer from the handler ends the running statement with SQLITE_INTERRUPT. SQLite
    // keeps the pointer and one handler per connection, so a second call on the same handle
    // replaces the first deadline.
    sqlite3_progress_handler(
        handle, steps,
        [](void *timer) {
            return static_cast<const QDeadlineTimer *>(timer)->hasExpired() ? 1 : 0;
        },
        const_cast<QDeadlineTimer *>(deadline));
}

QByteArray DbMendSource::headerValue(const QByteArray &pragma)
{
    const Statement statement = prepare(m_handle, "PRAGMA " + pragma);
    return statement && sqlite3_step(statement.get()) == SQLITE_ROW ? textOf(statement.get(), 0)
                                                                    : QByteArray();
}

bool DbMendSource::readEntries(QList<Entry> *entries, QString *error)
{
    // The schema table is described by hand and read like a user's table. Its rowid takes column 0
    // of the visited row, so type, name and sql are columns 1 to 3.
    const Table schema { "sqlite_master", { "type", "name", "sql" }, "rowid", {} };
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
    // `names` holds all columns in lower case, hidden and generated ones too, since any of them
    // can take a rowid name. `table->columns` is appended to, so the caller passes a fresh Table.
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
        // A trial prepare tells whether the table has a rowid. The name stays unquoted: SQLite may
        // take an unknown name in double quotes for a string, and the trial would then succeed on
        // a table WITHOUT ROWID.
        if (prepare(m_handle, "SELECT " + name + " FROM " + quoted(tableName)))
            table->rowid = name;
        // One free name settles it. With a column called "_rowid_", for example, "rowid" is tried
        // and "oid" is not.
        break;
    }
    return !table->rowid.isEmpty() || describeKey(tableName, table, error);
}

// The key of a table WITHOUT ROWID is the index its rows are stored in: its
// columns in order, each with its collation and direction. A table with a
// rowid that no name reads has no key read here.
bool DbMendSource::describeKey(const QByteArray &tableName, Table *table, QString *error)
{
    const QString unreadable
        = QStringLiteral("the key of \"%1\" cannot be read").arg(QString::fromUtf8(tableName));
    const Statement index
        = prepare(m_handle, "SELECT name FROM pragma_index_list(?) WHERE origin = 'pk'");
    if (!index) {
        *error = unreadable;
        return false;
    }
    sqlite3_bind_text(index.get(), 1, tableName.constData(), tableName.size(), SQLITE_TRANSIENT);
    const int found = sqlite3_step(index.get());
    // No primary key index: the table has a rowid whose three names are all taken by columns.
    // `primaryKey` stays empty, and the rows are later read without a key.
    if (found == SQLITE_DONE)
        return true;
    const Statement parts = prepare(m_handle,
                                    "SELECT name, coll, \"desc\", key, cid FROM "
                                    "pragma_index_xinfo(?) ORDER BY seqno");
    if (found != SQLITE_ROW || !parts) {
        *error = unreadable;
        return false;
    }
    const QByteArray indexName = textOf(index.get(), 0);
    sqlite3_bind_text(parts.get(), 1, indexName.constData(), indexName.size(), SQLITE_TRANSIENT);
    QList<KeyColumn> key;
    bool storesRowid = false;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(parts.get())) == SQLITE_ROW) {
        // A cid of -1 is the rowid that an index of an ordinary table stores at its end. It shows
        // that this index is not where the table's rows live, so its columns are not used as the
        // key.
        storesRowid = storesRowid || sqlite3_column_int(parts.get(), 4) == -1;
        // The index also lists the columns it merely carries, with `key` 0; they take no part in
        // the order.
        if (sqlite3_column_int(parts.get(), 3) != 0)
            key.append({ textOf(parts.get(), 0), textOf(parts.get(), 1),
                         sqlite3_column_int(parts.get(), 2) != 0 });
    }
    if (result != SQLITE_DONE || (!storesRowid && key.isEmpty())) {
        *error = unreadable;
        return false;
    }
    if (!storesRowid)
        table->primaryKey = key;
    return true;
}

bool DbMendSource::readRows(const Table &table, const RowVisitor &visit, QString *error,
                            bool *damaged)
{
    bool metDamage = false;
    const bool read = table.rowid.isEmpty() ? readByKey(table, visit, error, &metDamage)
                                            : readByRowid(table, visit, error, &metDamage);
    if (damaged)
        *damaged = metDamage;
    return read;
}

bool DbMendSource::readByRowid(const Table &table, const RowVisitor &visit, QString *error,
                               bool *damaged)
{
    // All four statements are prepared and their plans checked before a row is visited, so a table
    // that cannot be read this way fails without handing the visitor a part of it. They are
    // declared before the scan that borrows their pointers and so outlive it.
    const Statement forwards = scan(table, false, false, error);
    if (!forwards)
        return false;
    const Statement backwards = scan(table, true, false, error);
    if (!backwards)
        return false;
    const Statement forwardsFrom = scan(table, false, true, error);
    if (!forwardsFrom)
        return false;
    const Statement backwardsFrom = scan(table, true, true, error);
    if (!backwardsFrom)
        return false;
    DbMendRowKeys keys(keyColumnsOfRow(table), true);
    DbMendRowidScan rowidScan(
        { forwards.get(), backwards.get(), forwardsFrom.get(), backwardsFrom.get() }, &keys, visit,
        m_deadline);
    const int result = rowidScan.read();
    *damaged = rowidScan.metDamage();
    // SQLITE_ABORT answers false and leaves `error` as it is; other failures get their text from
    // failed().
    return result == SQLITE_DONE || (result != SQLITE_ABORT && failed(result, table.name, error));
}

bool DbMendSource::readByKey(const Table &table, const RowVisitor &visit, QString *error,
                             bool *damaged)
{
    const QList<int> keyColumns = keyColumnsOfRow(table);
    const Statement forward = scan(table, false, false, error);
    if (!forward)
        return false;
    DbMendRowKeys keys(keyColumns, false);
    const auto all = [](sqlite3_stmt *) { return true; };
    bool stopped = false;
    int result = keyColumns.isEmpty()
        ? step(forward.get(), all, visit, &stopped)
        : step(
            forward.get(),
            [&keys](sqlite3_stmt *row) { return keys.takeForward(row) == DbMendRowKeys::Taken; },
            visit, &stopped);
    // Tested before the result, because a stopped step() still returns SQLITE_ROW.
    if (stopped)
        return false;
    if (result == SQLITE_DONE)
        return true;
    // A damaged page: the rows behind it are read from the table's end, when
    // the table has keys to meet the rows read already by.
    if ((result & 0xff) != SQLITE_CORRUPT)
        return failed(result, table.name, error);
    *damaged = true;
    // Without a key, a row read from the end could not be told from one visited already, so the
    // reading keeps what the forward pass gave.
    if (keyColumns.isEmpty())
        return true;
    const Statement backward = scan(table, true, false, error);
    if (!backward)
        return false;
    // The same `keys` serve both passes. If the forward pass took keys 1 to 40 and damage covers
    // 41 to 60, this one visits 100 down to 61; with no damage in its way it would end at 40,
    // which is not taken again.
    result = step(
        backward.get(),
        [&keys](sqlite3_stmt *row) { return keys.takeBackward(row) == DbMendRowKeys::Taken; },
        visit, &stopped);
    if (stopped)
        return false;
    // Masking with 0xff brings an extended code back to its primary one: 779
    // (SQLITE_CORRUPT_INDEX) is 3 * 256 + 11 and gives 11, SQLITE_CORRUPT.
    return result == SQLITE_DONE || (result & 0xff) == SQLITE_CORRUPT
        || failed(result, table.name, error);
}

qint64 DbMendSource::rowsCountedByAnIndex(const Table &table)
{
    // A partial index leaves rows out, so its count would say nothing about the table.
    const Statement indexes
        = prepare(m_handle, "SELECT name FROM pragma_index_list(?) WHERE partial = 0");
    if (!indexes)
        return -1;
    sqlite3_bind_text(indexes.get(), 1, table.name.constData(), table.name.size(),
                      SQLITE_TRANSIENT);
    while (sqlite3_step(indexes.get()) == SQLITE_ROW) {
        const QByteArray index = textOf(indexes.get(), 0);
        // (SQLite counts count(*) from the table itself, whatever index is named.)
        const QByteArray count
            = "SELECT count(1) FROM " + quoted(table.name) + " INDEXED BY " + quoted(index);
        // The plan has to show that the count comes from the index alone. An index that fails
        // this, or whose count fails, is passed over for the next.
        if (planOf(count)
            != QList<QByteArray> { "SCAN " + table.name + " USING COVERING INDEX " + index })
            continue;
        const Statement counted = prepare(m_handle, count);
        if (counted && sqlite3_step(counted.get()) == SQLITE_ROW)
            return sqlite3_column_int64(counted.get(), 0);
    }
    return -1;
}

DbMendSource::Statement DbMendSource::scan(const Table &table, bool backwards, bool fromBound,
                                           QString *error)
{
    QList<QByteArray> order;
    if (!table.rowid.isEmpty())
        order << table.rowid + (backwards ? " DESC" : " ASC");
    // The order must match the stored key in collation and direction, or SQLite would sort.
    // Reading backwards flips each part: a key of a ASC, b DESC becomes a DESC, b ASC.
    for (const KeyColumn &column : table.primaryKey)
        order << quoted(column.name) + " COLLATE " + quoted(column.collation)
                + (column.descending != backwards ? " DESC" : " ASC");
    // The bound is inclusive and needs a rowid name, so `fromBound` is for rowid tables alone.
    const QByteArray bound
        = fromBound ? " WHERE " + table.rowid + (backwards ? " <= ?" : " >= ?") : QByteArray();
    const QByteArray select = "SELECT " + columnList(table, !table.rowid.isEmpty()) + " FROM "
        + quoted(table.name) + " NOT INDEXED" + bound
        + (order.isEmpty() ? QByteArray() : " ORDER BY " + order.join(", "));
    Statement statement = prepare(m_handle, select);
    if (!statement) {
        failed(sqlite3_errcode(m_handle), table.name, error);
    } else if (!scansTheTable(select, table.name, fromBound ? (backwards ? "<" : ">") : "")) {
        *error = QStringLiteral("\"%1\" cannot be read whole from its own pages")
                     .arg(QString::fromUtf8(table.name));
        statement.reset();
    }
    return statement;
}

// Whether SQLite reads the rows from the table's own pages as it steps,
// neither through an index (a damaged or short one would answer for the
// table) nor into a sorter first (the first damaged page would end the
// reading before any row): a scan of the table, or a seek by its rowid in
// the `direction` given ("<" or ">").
bool DbMendSource::scansTheTable(const QByteArray &select, const QByteArray &tableName,
                                 const QByteArray &direction)
{
    const QList<QByteArray> steps = planOf(select);
    // A sort shows up as a second step in the plan, so more than one step means the rows would not
    // come as they are read.
    if (steps.size() != 1)
        return false;
    if (!direction.isEmpty())
        return steps.first()
            == "SEARCH " + tableName + " USING INTEGER PRIMARY KEY (rowid" + direction + "?)";
    return steps.first() == "SCAN " + tableName || steps.first() == "SCAN TABLE " + tableName;
}

// What EXPLAIN QUERY PLAN answers for the statement, a line a step; empty
// when it cannot tell.
QList<QByteArray> DbMendSource::planOf(const QByteArray &statement)
{
    const Statement plan = prepare(m_handle, "EXPLAIN QUERY PLAN " + statement);
    QList<QByteArray> steps;
    int result = SQLITE_ROW;
    while (plan && (result = sqlite3_step(plan.get())) == SQLITE_ROW)
        steps << textOf(plan.get(), 3);
    // A plan cut short by an error is dropped whole, since its first line alone could pass for a
    // plain scan.
    return plan && result == SQLITE_DONE ? steps : QList<QByteArray>();
}

int DbMendSource::step(sqlite3_stmt *statement, const RowTaker &take, const RowVisitor &visit,
                       bool *stopped)
{
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        // `take` is asked before `visit`, so a row met already or out of order never reaches the
        // visitor. SQLITE_CORRUPT makes the caller treat it like a damaged page.
        if (!take(statement))
            return SQLITE_CORRUPT;
        if (!visit(statement)) {
            *stopped = true;
            break;
        }
    }
    return result;
}

bool DbMendSource::failed(int result, const QByteArray &tableName, QString *error) const
{
    // The deadline comes first, as a statement it stopped would otherwise be reported as merely
    // interrupted. The answer is false in both cases, so callers can return it directly.
    if (m_deadline.hasExpired())
        *error = QStringLiteral("the rebuild took too long");
    else
        *error = QStringLiteral("\"%1\" cannot be read: %2")
                     .arg(QString::fromUtf8(tableName), QString::fromUtf8(sqlite3_errstr(result)));
    return false;
}

QByteArray DbMendSource::quoted(const QByteArray &name)
{
    // A quote inside the name is doubled: a"b becomes "a""b". The copy is there because replace()
    // changes the array it is called on.
    return '"' + QByteArray(name).replace('"', "\"\"") + '"';
}

QList<int> DbMendSource::keyColumnsOfRow(const Table &table)
{
    // Column 0, because columnList() puts the rowid first; the two must change together.
    if (!table.rowid.isEmpty())
        return { 0 };
    QList<int> positions;
    // Positions follow the key's order, not the table's: columns a, b, c with the key (c, a) give
    // 2, 0.
    for (const KeyColumn &column : table.primaryKey)
        for (int i = 0; i < table.columns.size(); ++i)
            if (table.columns.at(i).compare(column.name, Qt::CaseInsensitive) == 0) {
                positions << i;
                break;
            }
    // All or nothing: with part of a key, two different rows could look the same and one would be
    // lost.
    return positions.size() == table.primaryKey.size() ? positions : QList<int>();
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
