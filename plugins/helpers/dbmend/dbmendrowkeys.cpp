#include "dbmendrowkeys.h"

#include <QtEndian>

#include <sqlite3.h>

#include <algorithm>

DbMendRowKeys::DbMendRowKeys(const QList<int> &keyColumns, bool byRowid)
    : m_keyColumns(keyColumns)
    , m_byRowid(byRowid)
{ }

bool DbMendRowKeys::takeForward(sqlite3_stmt *row)
{
    if (m_byRowid) {
        const qint64 rowid = sqlite3_column_int64(row, m_keyColumns.value(0));
        if (!m_forwardRuns.empty() && rowid <= m_forwardRuns.back().last)
            return false;
        if (!m_forwardRuns.empty() && rowid == m_forwardRuns.back().last + 1)
            m_forwardRuns.back().last = rowid;
        else
            m_forwardRuns.push_back({ rowid, rowid });
        return true;
    }
    const QByteArray key = keyOf(row);
    if (m_keys.contains(key))
        return false;
    m_keys.insert(key);
    return true;
}

bool DbMendRowKeys::takeBackward(sqlite3_stmt *row)
{
    if (m_byRowid) {
        const qint64 rowid = sqlite3_column_int64(row, m_keyColumns.value(0));
        if ((m_backwardStarted && rowid >= m_lastBackwardRowid) || readForwards(rowid))
            return false;
        m_backwardStarted = true;
        m_lastBackwardRowid = rowid;
        return true;
    }
    return takeForward(row);
}

bool DbMendRowKeys::readForwards(qint64 rowid) const
{
    // The first run that ends at or past the rowid.
    const auto run = std::lower_bound(
        m_forwardRuns.begin(), m_forwardRuns.end(), rowid,
        [](const RowidRun &candidate, qint64 value) { return candidate.last < value; });
    return run != m_forwardRuns.end() && run->first <= rowid;
}

// Each key value by its type and its bytes, a text or blob after its length,
// so that two keys are equal only when every value is.
QByteArray DbMendRowKeys::keyOf(sqlite3_stmt *row) const
{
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
