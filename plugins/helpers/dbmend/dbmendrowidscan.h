#pragma once

#include "dbmendsource.h"

#include <QDeadlineTimer>

#include <vector>

class DbMendRowKeys;

// A rowid table read from its own pages in the order of its rowids and on
// past its damaged pages: where a page cannot be read, seeks look for the
// next rowid they can reach (each rowid next to the damage in turn, then
// ever further ones), and the reading goes on from there. Once damage was
// met the table is read again from its end backwards, past damage downwards
// in the same way, until the rows read already are met: so the rows past a
// damage that only the keys show, and those the forward seeks leapt over,
// are read too. Only the rows below a damaged interior page, which no seek
// passes, stay out of reach.
class DbMendRowidScan
{
public:
    struct Statements
    {
        sqlite3_stmt *forwards; // the whole table, rowids rising
        sqlite3_stmt *backwards; // the whole table, rowids falling
        sqlite3_stmt *forwardsFrom; // rising from the rowid bound to it
        sqlite3_stmt *backwardsFrom; // falling from the rowid bound to it
    };

    DbMendRowidScan(const Statements &statements, DbMendRowKeys *keys,
                    const DbMendSource::RowVisitor &visit, const QDeadlineTimer &deadline);

    // SQLITE_DONE once every row it could reach was visited; otherwise the
    // code that stopped it (SQLITE_ABORT when the visitor did).
    int read();
    // Whether a page could not be read, or a key showed damage.
    bool metDamage() const { return m_metDamage; }

private:
    enum class End { Done, Damage, Met, Failed };
    struct Pass
    {
        End end = End::Done;
        bool took = false;
        qint64 last = 0; // the rowid of the last row taken
    };
    enum class Seek { Reaches, Nothing, Damage, Failed };

    Pass readPass(sqlite3_stmt *statement, bool forwards);
    int readBackwards(bool fromTheEnd, qint64 above);
    Seek probe(bool forwards, qint64 first, qint64 limit, qint64 *found, bool *leapt);
    Seek seekFrom(bool forwards, qint64 rowid);

    const Statements m_statements;
    DbMendRowKeys *m_keys;
    const DbMendSource::RowVisitor &m_visit;
    const QDeadlineTimer &m_deadline;
    bool m_metDamage = false;
    int m_code; // what stopped a seek that failed
};
