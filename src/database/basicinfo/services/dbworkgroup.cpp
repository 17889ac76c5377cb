/*
 * Stores the work groups of a channel as rows tagged with its channelId and reads them back by
 * that id. Saving only inserts, so replacing a channel's groups takes a delete first, as a
 * separate call. The writers use the connection from DB::getBasicInfoThreadDB(), the reader the
 * one from DB::getBasicInfoDB().
 */
#include "basicinfo/services/dbworkgroup.h"

#include "basicinfo/services/dbcstable.h"
#include "core/db.h"
#include "core/dbbatch.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"

#include <QSqlQuery>

void DBWorkgroup::deleteWorkgroupByChannel(const QString &channelId)
{
    DBCsTable::runLogged(DB::getBasicInfoThreadDB(),
                         QStringLiteral("delete from cs_workgroup where channelId = ?"),
                         { DBSql::nonNull(channelId) },
                         "DBWorkgroup::deleteWorkgroupByChannel(),ERROR:删除分组信息失败.channelId=",
                         channelId);
}

void DBWorkgroup::saveWorkgroupList(const QString &channelId, const QList<CSWorkGroupData> &list)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    DBBatch batch(db, QStringLiteral("DBWorkgroup::saveWorkgroupList"));
    for (const CSWorkGroupData &group : list) {
        // Checked before each insert, so a batch that is no longer ok takes no further groups.
        if (!batch.ok())
            break;
        DBSql::run(db,
                   QStringLiteral("INSERT INTO cs_workgroup (workgroupId,workgroupName,channelId,"
                                  "welcome) VALUES (?,?,?,?)"),
                   { group.workgroupId, group.workgroupName, DBSql::nonNull(channelId),
                     group.welcome });
    }
    batch.commit();
}

QList<CSWorkGroupData> DBWorkgroup::getWorkgroupList(const QString &channelId)
{
    // Stays empty both when the query fails and when the channel has no groups; callers cannot
    // tell the two apart.
    QList<CSWorkGroupData> list;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT workgroupId,workgroupName,welcome FROM cs_workgroup "
                                    "where channelId = ?"),
                     { DBSql::nonNull(channelId) }))
        return list;
    while (query.next()) {
        CSWorkGroupData group;
        group.workgroupId = DBRowValue::text(query.value(0));
        group.workgroupName = DBRowValue::text(query.value(1));
        group.welcome = DBRowValue::text(query.value(2));
        // Not selected, since the WHERE clause already fixes it: each record gets the argument
        // back.
        group.channelId = channelId;
        list.append(group);
    }
    return list;
}
