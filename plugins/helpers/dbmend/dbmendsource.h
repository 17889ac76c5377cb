#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

// A damaged file opened to read what it still holds, as the sqlite3 shell's
// dump reads it: read-only, with its schema as the file holds it (an entry
// SQLite cannot parse does not hide the others), and each table in the
// order of its keys and, past a damaged page, from its end backwards until
// the rows met were read already. No value it reads may be longer than
// DBIntegrity::kMaxValueBytes, and no statement runs past the deadline.
class DbMendSource
{
public:
    struct Entry
    {
        QByteArray type;
        QByteArray name;
        QByteArray sql; // empty for an automatic index
    };
    struct Table
    {
        QByteArray name;
        QList<QByteArray> columns; // those that hold stored values
        QByteArray rowid; // the name its rowid is read by; empty without one
    };
    // Called with each row read: the rowid first when the table has one,
    // then the columns; false stops the reading, and readRows() answers
    // false (the visitor says why).
    using RowVisitor = std::function<bool(sqlite3_stmt *row)>;

    explicit DbMendSource(const QDeadlineTimer &deadline);
    ~DbMendSource();
    DbMendSource(const DbMendSource &) = delete;
    DbMendSource &operator=(const DbMendSource &) = delete;

    bool open(const QString &path, QString *error);
    // The file's text encoding, as "PRAGMA encoding" names it.
    QByteArray encoding();
    bool readEntries(QList<Entry> *entries, QString *error);
    bool describe(const QByteArray &tableName, Table *table, QString *error);
    bool readRows(const Table &table, const RowVisitor &visit, QString *error);

    // Every statement on `handle` stops once `deadline` has passed.
    static void stopAtDeadline(sqlite3 *handle, const QDeadlineTimer *deadline);
    static QByteArray quoted(const QByteArray &name);
    // The table's columns, quoted, its rowid first when asked.
    static QByteArray columnList(const Table &table, bool withRowid);

private:
    // Steps through the rows; the last rowid read in `lastRowid`. The
    // statement's result code.
    int step(sqlite3_stmt *statement, const Table &table, const RowVisitor &visit,
             qint64 *lastRowid, bool *anyRead, bool *stopped);
    bool failed(int result, const QByteArray &tableName, QString *error) const;

    const QDeadlineTimer &m_deadline;
    sqlite3 *m_handle = nullptr;
};
