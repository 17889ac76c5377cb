/*
 * Keeps one row per jid in cs_chatandquickversion with a version column for each type. Both public
 * methods first turn the type into a column number, which then picks a fixed statement, so no
 * caller text becomes part of the SQL. Saving looks for the row on the thread connection and then
 * updates or inserts; reading goes through getBasicInfoDB.
 */
#include "basicinfo/services/dbchatandquickversion.h"

#include "basicinfo/services/dbcstable.h"
#include "core/db.h"
#include "core/dbsql.h"

namespace {

// The type's column, as fixed statements; -1 for another type.
int versionColumn(const QString &type)
{
    if (type == QLatin1String("0"))
        return 0;
    if (type == QLatin1String("1"))
        return 1;
    if (type == QLatin1String("2"))
        return 2;
    return -1;
}

// The default branch serves column 2 and any other number, so callers must have turned away -1
// before.
QString versionSelect(int column)
{
    switch (column) {
    case 0:
        return QStringLiteral("SELECT ChatSumVersion FROM cs_chatandquickversion WHERE jid = ?");
    case 1:
        return QStringLiteral("SELECT QuickRplyVersion FROM cs_chatandquickversion WHERE jid = ?");
    default:
        return QStringLiteral(
            "SELECT ChnelQuickRplyVersion FROM cs_chatandquickversion WHERE jid = ?");
    }
}

QString versionUpdate(int column)
{
    switch (column) {
    case 0:
        return QStringLiteral("UPDATE cs_chatandquickversion SET ChatSumVersion = ? WHERE jid = ?");
    case 1:
        return QStringLiteral(
            "UPDATE cs_chatandquickversion SET QuickRplyVersion = ? WHERE jid = ?");
    default:
        return QStringLiteral(
            "UPDATE cs_chatandquickversion SET ChnelQuickRplyVersion = ? WHERE jid = ?");
    }
}

} // namespace

void DBChatAndQuickVersion::saveVersion(const QString &jid, const QString &type,
                                        const QString &version)
{
    const int column = versionColumn(type);
    if (column < 0)
        return;
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    // The jid's row is updated whatever the type's column holds, so an empty
    // stored version does not block the next one on the key.
    if (DBCsTable::hasRow(db, versionSelect(column), jid)) {
        DBSql::run(db, versionUpdate(column), { DBSql::nonNull(version), DBSql::nonNull(jid) });
        return;
    }
    QVariantList values { DBSql::nonNull(jid), QStringLiteral("0"), QStringLiteral("0"),
                          QStringLiteral("0") };
    // Index 0 is the jid, so the columns are shifted by one: type "1" gives column 1 and sets
    // values[2], which is bound to QuickRplyVersion.
    values[column + 1] = version;
    DBSql::run(db,
               QStringLiteral("INSERT INTO cs_chatandquickversion (jid, ChatSumVersion, "
                              "QuickRplyVersion, ChnelQuickRplyVersion) VALUES (?, ?, ?, ?)"),
               values);
}

QString DBChatAndQuickVersion::getVersion(const QString &jid, const QString &type)
{
    const int column = versionColumn(type);
    if (column < 0)
        return QStringLiteral("-1");
    // A missing row and a failed select both give "-1", so the caller can't tell them apart.
    return DBCsTable::firstValue(DB::getBasicInfoDB(), versionSelect(column), jid,
                                 QStringLiteral("-1"))
        .toString();
}
