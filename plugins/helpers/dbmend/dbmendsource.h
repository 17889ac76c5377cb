#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// A damaged file opened to read what it still holds: read-only, with its
// schema as the file holds it (an entry SQLite cannot parse does not hide
// the others), and each table whole from the table itself, never through an
// index: in the order of its key (its rowid, or the primary key of a table
// WITHOUT ROWID). A rowid table is read on past a damaged page from the next
// rowid a seek reaches, in both directions (DbMendRowidScan); a table
// WITHOUT ROWID, past a damaged page, from its end backwards until the rows
// met were read already or the damage is reached again. A table that
// SQLite would not read so is not read at all. No value it reads may be
// longer than DBIntegrity::kMaxValueBytes, and no statement runs past the
// deadline.
class DbMendSource
{
public:
    struct Entry
    {
        QByteArray type;
        QByteArray name;
        QByteArray sql; // empty for an automatic index
    };
    struct KeyColumn
    {
        QByteArray name;
        QByteArray collation;
        bool descending = false;
    };
    struct Table
    {
        QByteArray name;
        QList<QByteArray> columns; // those that hold stored values
        QByteArray rowid; // the name its rowid is read by; empty without one
        QList<KeyColumn> primaryKey; // a table WITHOUT ROWID: its key, in order
    };
    // Called with each row read: the rowid first when the table has one,
    // then the columns; false stops the reading, and readRows() answers
    // false (the visitor says why). Each key is read once.
    using RowVisitor = std::function<bool(sqlite3_stmt *row)>;

    explicit DbMendSource(const QDeadlineTimer &deadline);
    ~DbMendSource();
    DbMendSource(const DbMendSource &) = delete;
    DbMendSource &operator=(const DbMendSource &) = delete;

    bool open(const QString &path, QString *error);
    // A value of the file's header as its pragma reads it ("encoding",
    // "page_size", "user_version", ...); empty when it cannot be read.
    QByteArray headerValue(const QByteArray &pragma);
    bool readEntries(QList<Entry> *entries, QString *error);
    bool describe(const QByteArray &tableName, Table *table, QString *error);
    // `damaged`, when given, tells whether damage kept rows from the reading.
    bool readRows(const Table &table, const RowVisitor &visit, QString *error,
                  bool *damaged = nullptr);
    // How many rows an index of the table holds (each holds one per row);
    // -1 when no index can tell.
    qint64 rowsCountedByAnIndex(const Table &table);

    // Every statement on `handle` stops once `deadline` has passed.
    static void stopAtDeadline(sqlite3 *handle, const QDeadlineTimer *deadline);
    static QByteArray quoted(const QByteArray &name);
    // The table's columns, quoted, its rowid first when asked.
    static QByteArray columnList(const Table &table, bool withRowid);
    // Where the key's values are among a row readRows() visits: the rowid,
    // or the columns of the primary key of a table WITHOUT ROWID; none for
    // a table whose rowid no name reads.
    static QList<int> keyColumnsOfRow(const Table &table);

private:
    using RowTaker = std::function<bool(sqlite3_stmt *row)>;
    using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)>;

    bool describeKey(const QByteArray &tableName, Table *table, QString *error);
    bool readByRowid(const Table &table, const RowVisitor &visit, QString *error, bool *damaged);
    bool readByKey(const Table &table, const RowVisitor &visit, QString *error, bool *damaged);
    // The table read from its own pages, forwards or backwards in the order
    // of its key, whole or from the rowid bound to it (`fromBound`); null,
    // with `error`, when SQLite would read it otherwise (through an index,
    // or sorted after reading it all).
    Statement scan(const Table &table, bool backwards, bool fromBound, QString *error);
    bool scansTheTable(const QByteArray &select, const QByteArray &tableName,
                       const QByteArray &direction);
    QList<QByteArray> planOf(const QByteArray &statement);
    // Steps through the rows, each one `take` takes visited. The
    // statement's result code; SQLITE_CORRUPT for a row not taken.
    int step(sqlite3_stmt *statement, const RowTaker &take, const RowVisitor &visit, bool *stopped);
    bool failed(int result, const QByteArray &tableName, QString *error) const;

    const QDeadlineTimer &m_deadline;
    sqlite3 *m_handle = nullptr;
};
