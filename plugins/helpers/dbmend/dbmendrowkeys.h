#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>

#include <vector>

struct sqlite3_stmt;

// The keys of the rows one reading of a table has taken, in its two passes:
// forwards from the table's start, then backwards from its end once a
// damaged page stops the first. A key shows where the passes meet and where
// damage shows only in the keys a page holds: read forwards a table's
// rowids rise and read backwards they fall, and a key of a table WITHOUT
// ROWID is met once.
class DbMendRowKeys
{
public:
    // `keyColumns`: where a row's key is among its columns; one column read
    // as an integer for a rowid.
    DbMendRowKeys(const QList<int> &keyColumns, bool byRowid);

    // False for a row that cannot follow the rows taken so far: the pass
    // stops before it.
    bool takeForward(sqlite3_stmt *row);
    // False for a row the forward pass took, or one out of the backward
    // order: the passes have met or the damage is reached.
    bool takeBackward(sqlite3_stmt *row);

private:
    QByteArray keyOf(sqlite3_stmt *row) const;
    bool readForwards(qint64 rowid) const;

    const QList<int> m_keyColumns;
    const bool m_byRowid;
    // The rowids the forward pass took, rising, as runs of consecutive ones:
    // a table's rowids mostly are, so a long table takes little room.
    struct RowidRun
    {
        qint64 first;
        qint64 last;
    };
    std::vector<RowidRun> m_forwardRuns;
    bool m_backwardStarted = false;
    qint64 m_lastBackwardRowid = 0;
    QSet<QByteArray> m_keys;
};
