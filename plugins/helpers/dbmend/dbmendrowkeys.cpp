/*
 * Decides, row by row, whether a table scan may take the row it has reached, and remembers what
 * was taken. Rowids are kept as runs of consecutive numbers, forward ones in a rising list and
 * backward ones in a map from first to last rowid, so a stretch without gaps costs one entry.
 * Other tables keep a set of encoded keys that both directions share. The take methods record a
 * row they accept, while the canTake ones only ask, which lets a seek try a rowid without changing
 * anything.
 */
#include "dbmendrowkeys.h"

#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>
#include <iterator>
#include <limits>

DbMendRowKeys::DbMendRowKeys(const QList<int> &keyColumns, bool byRowid)
    : m_keyColumns(keyColumns)
    , m_byRowid(byRowid)
{ }

DbMendRowKeys::Take DbMendRowKeys::takeForward(sqlite3_stmt *row)
{
    if (!m_byRowid)
        return takeKey(row);
    // With an empty column list value(0) gives 0, so the rowid is then read from the first column.
    const qint64 rowid = sqlite3_column_int64(row, m_keyColumns.value(0));
    const Take take = canTakeForward(rowid);
    if (take != Taken)
        return take;
    // The sum cannot overflow: after a run that ends at the highest rowid, canTakeForward has
    // refused every rowid. Rowids 1, 2, 3, 7 leave the runs 1-3 and 7-7.
    if (!m_forwardRuns.empty() && rowid == m_forwardRuns.back().last + 1)
        m_forwardRuns.back().last = rowid;
    else
        m_forwardRuns.push_back({ rowid, rowid });
    return Taken;
}

DbMendRowKeys::Take DbMendRowKeys::takeBackward(sqlite3_stmt *row)
{
    if (!m_byRowid)
        return takeKey(row);
    const qint64 rowid = sqlite3_column_int64(row, m_keyColumns.value(0));
    const Take take = canTakeBackward(rowid);
    if (take != Taken)
        return take;
    m_backwardPassStarted = true;
    m_lastBackwardRowid = rowid;
    // Joined to the run that starts just above it, and that run to the one
    // that ends just below.
    qint64 last = rowid;
    // The highest rowid has no successor, so it is not looked up. With runs 5-9 and 11-12, taking
    // 10 removes 11-12 and stretches the first run to 5-12.
    const auto above = rowid < std::numeric_limits<qint64>::max() ? m_backwardRuns.find(rowid + 1)
                                                                  : m_backwardRuns.end();
    if (above != m_backwardRuns.end()) {
        last = above->second;
        m_backwardRuns.erase(above);
    }
    auto below = m_backwardRuns.lower_bound(rowid);
    if (below != m_backwardRuns.begin() && std::prev(below)->second == rowid - 1)
        std::prev(below)->second = last;
    else
        m_backwardRuns.emplace(rowid, last);
    return Taken;
}

// Only the order is forgotten, so a new pass may begin above the last one's rowids; the runs stay
// and still answer Met.
void DbMendRowKeys::startBackwardPass()
{
    m_backwardPassStarted = false;
}

DbMendRowKeys::Take DbMendRowKeys::canTakeForward(qint64 rowid) const
{
    // A repeated rowid counts as out of order too, since rowids must strictly rise.
    return !m_forwardRuns.empty() && rowid <= m_forwardRuns.back().last ? OutOfOrder : Taken;
}

DbMendRowKeys::Take DbMendRowKeys::canTakeBackward(qint64 rowid) const
{
    // Asked before the order, so that reaching rows already read ends a pass as Met and not as
    // damage.
    if (readForwards(rowid) || readBackwards(rowid))
        return Met;
    return m_backwardPassStarted && rowid >= m_lastBackwardRowid ? OutOfOrder : Taken;
}

// Gives the highest taken rowid not above the given one, and leaves `below` alone when there is
// none. With 1-50 read forwards and 90-100 backwards, 80 gives 50 and 95 gives 95.
bool DbMendRowKeys::takenAtOrBelow(qint64 rowid, qint64 *below) const
{
    bool found = false;
    // The last forward run that starts at or below the rowid.
    const auto forward = std::upper_bound(
        m_forwardRuns.begin(), m_forwardRuns.end(), rowid,
        [](qint64 value, const RowidRun &candidate) { return value < candidate.first; });
    if (forward != m_forwardRuns.begin()) {
        *below = qMin(std::prev(forward)->last, rowid);
        found = true;
    }
    const auto backward = m_backwardRuns.upper_bound(rowid);
    if (backward != m_backwardRuns.begin()) {
        const qint64 candidate = qMin(std::prev(backward)->second, rowid);
        *below = found ? qMax(*below, candidate) : candidate;
        found = true;
    }
    return found;
}

// Keys are not checked for order here, so the answer is never OutOfOrder.
DbMendRowKeys::Take DbMendRowKeys::takeKey(sqlite3_stmt *row)
{
    const QByteArray key = keyOf(row);
    if (m_keys.contains(key))
        return Met;
    m_keys.insert(key);
    return Taken;
}

bool DbMendRowKeys::readForwards(qint64 rowid) const
{
    // The first run that ends at or past the rowid.
    const auto run = std::lower_bound(
        m_forwardRuns.begin(), m_forwardRuns.end(), rowid,
        [](const RowidRun &candidate, qint64 value) { return candidate.last < value; });
    // With runs 1-3 and 7-9, rowid 5 finds 7-9, which starts above it, so it was not read.
    return run != m_forwardRuns.end() && run->first <= rowid;
}

bool DbMendRowKeys::readBackwards(qint64 rowid) const
{
    const auto run = m_backwardRuns.upper_bound(rowid);
    return run != m_backwardRuns.begin() && std::prev(run)->second >= rowid;
}

// Each key value by its type and its bytes, a text or blob after its length,
// so that two keys are equal only when every value is.
QByteArray DbMendRowKeys::keyOf(sqlite3_stmt *row) const
{
    // The lengths keep "ab", "c" apart from "a", "bc". Collations play no part: texts that differ
    // in bytes are different keys.
    QByteArray key;
    for (const int column : m_keyColumns) {
        const int type = sqlite3_column_type(row, column);
        key += char(type);
        switch (type) {
        case SQLITE_INTEGER: {
            const qint64 value = qToBigEndian<qint64>(sqlite3_column_int64(row, column));
            key += QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
            break;
        }
        case SQLITE_FLOAT: {
            const double value = sqlite3_column_double(row, column);
            key += QByteArray(reinterpret_cast<const char *>(&value), sizeof value);
            break;
        }
        case SQLITE_NULL:
            break;
        default: {
            const char *bytes = static_cast<const char *>(sqlite3_column_blob(row, column));
            const qint32 size = qToBigEndian<qint32>(sqlite3_column_bytes(row, column));
            key += QByteArray(reinterpret_cast<const char *>(&size), sizeof size);
            key += QByteArray(bytes, sqlite3_column_bytes(row, column));
            break;
        }
        }
    }
    return key;
}
