#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>

#include <map>
#include <vector>

struct sqlite3_stmt;

// The keys of the rows one reading of a table has taken, forwards from the
// table's start and backwards from its end, in passes that each start at a
// seek. A key shows where the passes meet and where damage shows only in
// the keys a page holds: read forwards a table's rowids rise and read
// backwards they fall, and a key of a table WITHOUT ROWID is met once.
class DbMendRowKeys
{
public:
    enum Take {
        Taken,
        Met, // read already: the passes have met
        OutOfOrder, // cannot follow the rows before it: damage the keys show
    };

    // `keyColumns`: where a row's key is among its columns; one column read
    // as an integer for a rowid.
    DbMendRowKeys(const QList<int> &keyColumns, bool byRowid);

    // A row read forwards: its rowid must lie above every rowid read
    // forwards so far.
    Take takeForward(sqlite3_stmt *row);
    // A row read backwards: its rowid must lie below the one before it in
    // its pass, which startBackwardPass() begins, and be read by no pass.
    Take takeBackward(sqlite3_stmt *row);
    void startBackwardPass();
    // Whether a row with that rowid could be taken now, and in which way
    // not (a seek reads it first).
    Take canTakeForward(qint64 rowid) const;
    Take canTakeBackward(qint64 rowid) const;
    // The highest rowid taken at or below `rowid`; false when none is.
    bool takenAtOrBelow(qint64 rowid, qint64 *below) const;

private:
    QByteArray keyOf(sqlite3_stmt *row) const;
    Take takeKey(sqlite3_stmt *row);
    bool readForwards(qint64 rowid) const;
    bool readBackwards(qint64 rowid) const;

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
    // The rowids read backwards, each run of consecutive ones by its first.
    std::map<qint64, qint64> m_backwardRuns;
    bool m_backwardPassStarted = false;
    qint64 m_lastBackwardRowid = 0;
    QSet<QByteArray> m_keys;
};
