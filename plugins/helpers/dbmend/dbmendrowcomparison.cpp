#include "dbmendrowcomparison.h"

#include <sqlite3.h>

#include <cstring>
#include <memory>

namespace {

bool sameValue(sqlite3_value *left, sqlite3_value *right)
{
    const int type = sqlite3_value_type(left);
    if (type != sqlite3_value_type(right))
        return false;
    switch (type) {
    case SQLITE_NULL:
        return true;
    case SQLITE_INTEGER:
        return sqlite3_value_int64(left) == sqlite3_value_int64(right);
    case SQLITE_FLOAT: {
        const double leftValue = sqlite3_value_double(left);
        const double rightValue = sqlite3_value_double(right);
        return std::memcmp(&leftValue, &rightValue, sizeof leftValue) == 0;
    }
    default: {
        // Texts are compared as they are stored, byte for byte, like blobs.
        const void *leftBytes = sqlite3_value_blob(left);
        const int size = sqlite3_value_bytes(left);
        const void *rightBytes = sqlite3_value_blob(right);
        return size == sqlite3_value_bytes(right)
            && (size == 0 || std::memcmp(leftBytes, rightBytes, size_t(size)) == 0);
    }
    }
}

} // namespace

DbMendRowComparison::DbMendRowComparison(DbMendSource *damaged, sqlite3 *rebuilt)
    : m_damaged(damaged)
    , m_rebuilt(rebuilt)
{ }

bool DbMendRowComparison::compare(const DbMendSource::Table &table, QString *error)
{
    // Each row is looked for by its key: its rowid, or the primary key of a
    // table WITHOUT ROWID, compared by the key's own collations (the key is
    // unique by them), so at most one row answers. A table whose rowid no
    // name reads is compared in turn, both in the order of its rowid.
    const QList<int> keyColumns = DbMendSource::keyColumnsOfRow(table);
    const bool byRowid = !table.rowid.isEmpty();
    QList<QByteArray> conditions;
    if (byRowid)
        conditions << table.rowid + " = ?";
    else if (!keyColumns.isEmpty())
        for (const DbMendSource::KeyColumn &column : table.primaryKey)
            conditions << DbMendSource::quoted(column.name) + " COLLATE "
                    + DbMendSource::quoted(column.collation) + " = ?";
    const QByteArray select = "SELECT " + DbMendSource::columnList(table, false) + " FROM "
        + DbMendSource::quoted(table.name) + " NOT INDEXED";
    const QByteArray match
        = conditions.isEmpty() ? select : select + " WHERE " + conditions.join(" AND ");
    sqlite3_stmt *compiled = nullptr;
    sqlite3_prepare_v2(m_rebuilt, match.constData(), match.size(), &compiled, nullptr);
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> rebuilt(compiled, sqlite3_finalize);
    const QString differs = QStringLiteral("the rebuilt table \"%1\" differs from the rows the "
                                           "damaged file reads")
                                .arg(QString::fromUtf8(table.name));
    if (!rebuilt) {
        *error = differs;
        return false;
    }
    const int first = byRowid ? 1 : 0;
    qint64 rows = 0;
    bool same = true;
    const bool read = m_damaged->readRows(
        table,
        [&](sqlite3_stmt *row) {
            if (!conditions.isEmpty()) {
                sqlite3_reset(rebuilt.get());
                for (int i = 0; i < keyColumns.size(); ++i)
                    sqlite3_bind_value(rebuilt.get(), i + 1,
                                       sqlite3_column_value(row, keyColumns.at(i)));
            }
            same = sqlite3_step(rebuilt.get()) == SQLITE_ROW;
            for (int column = 0; same && column < table.columns.size(); ++column)
                same = sameValue(sqlite3_column_value(row, first + column),
                                 sqlite3_column_value(rebuilt.get(), column));
            ++rows;
            return same;
        },
        error);
    if (!read && !same) {
        *error = differs;
        return false;
    }
    if (!read)
        return false;
    // Nothing more in the rebuilt table than what was compared.
    const QByteArray count
        = "SELECT count(*) FROM " + DbMendSource::quoted(table.name) + " NOT INDEXED";
    compiled = nullptr;
    sqlite3_prepare_v2(m_rebuilt, count.constData(), count.size(), &compiled, nullptr);
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> counted(compiled, sqlite3_finalize);
    if (!counted || sqlite3_step(counted.get()) != SQLITE_ROW
        || sqlite3_column_int64(counted.get(), 0) != rows) {
        *error = differs;
        return false;
    }
    return true;
}
