#include "basicinfo/contacts/dbgroup.h"

#include "core/db.h"
#include "core/dbsql.h"

#include <QSqlQuery>

namespace {

// The statements of one side: the inner groups or the outside-friend groups.
struct GroupTables
{
    QString selectId;
    QString update;
    QString insert;
    QString remove;
    QString list;
    QString selectVersion;
    QString updateVersion;
    QString insertVersion;
};

const GroupTables &innerGroups()
{
    static const GroupTables tables {
        QStringLiteral("SELECT groupId FROM grouptable WHERE groupId = ?"),
        QStringLiteral("UPDATE grouptable SET groupName = ? WHERE groupId = ?"),
        QStringLiteral("INSERT INTO grouptable (groupId, groupName) VALUES (?, ?)"),
        QStringLiteral("DELETE FROM grouptable WHERE groupId = ?"),
        QStringLiteral("SELECT groupId, groupName FROM grouptable where groupId != -1"),
        QStringLiteral("SELECT version FROM groupfriendversionNew WHERE myjid = ?"),
        QStringLiteral("UPDATE groupfriendversionNew SET version = ? WHERE myjid = ?"),
        QStringLiteral("INSERT INTO groupfriendversionNew (myjid, version) VALUES (?, ?)"),
    };
    return tables;
}

const GroupTables &outsideGroups()
{
    static const GroupTables tables {
        QStringLiteral("SELECT groupId FROM friendGrouptable WHERE groupId = ?"),
        QStringLiteral("UPDATE friendGrouptable SET groupName = ? WHERE groupId = ?"),
        QStringLiteral("INSERT INTO friendGrouptable (groupId, groupName) VALUES (?, ?)"),
        QStringLiteral("DELETE FROM friendGrouptable WHERE groupId = ?"),
        QStringLiteral("SELECT groupId, groupName FROM friendGrouptable"),
        QStringLiteral("SELECT version FROM outsidegroupfriendversionNew WHERE myjid = ?"),
        QStringLiteral("UPDATE outsidegroupfriendversionNew SET version = ? WHERE myjid = ?"),
        QStringLiteral("INSERT INTO outsidegroupfriendversionNew (myjid, version) VALUES (?, ?)"),
    };
    return tables;
}

// Updates the row `select` finds by `key`, whatever it holds (an empty id or
// version is still a row: taken for none, the insert would fail on the key),
// and inserts it otherwise.
bool updateOrInsert(const QString &select, const QString &key, const QString &update,
                    const QVariantList &updateValues, const QString &insert,
                    const QVariantList &insertValues)
{
    QSqlQuery query(DB::getBasicInfoThreadDB());
    const bool hasRow = DBSql::exec(query, select, { key }) && query.next();
    query.finish();
    return DBSql::exec(query, hasRow ? update : insert, hasRow ? updateValues : insertValues);
}

bool saveGroupRow(const GroupTables &tables, const CRosterInfoData &groupData)
{
    const QString id = DBSql::nonNull(groupData.groupId);
    const QString name = DBSql::nonNull(groupData.groupName);
    return updateOrInsert(tables.selectId, id, tables.update, { name, id }, tables.insert,
                          { id, name });
}

void saveGroupVersion(const GroupTables &tables, const QString &myJid, const QString &version)
{
    const QString jid = DBSql::nonNull(myJid);
    updateOrInsert(tables.selectVersion, jid, tables.updateVersion,
                   { DBSql::nonNull(version), jid }, tables.insertVersion,
                   { jid, DBSql::nonNull(version) });
}

QList<GroupData> groupList(const GroupTables &tables)
{
    QList<GroupData> list;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query, tables.list))
        return list;
    while (query.next()) {
        GroupData data;
        data.groupId = query.value(0).toString();
        data.groupName = query.value(1).toString();
        list.append(data);
    }
    return list;
}

QString groupVersion(const GroupTables &tables, const QString &myJid)
{
    QSqlQuery query(DB::getBasicInfoDB());
    if (DBSql::exec(query, tables.selectVersion, { DBSql::nonNull(myJid) }) && query.next())
        return query.value(0).toString();
    return QStringLiteral("-1");
}

} // namespace

DBGroup::DBGroup(QObject *parent)
    : QObject(parent)
{ }

bool DBGroup::saveGroup(const CRosterInfoData &groupData)
{
    return saveGroupRow(innerGroups(), groupData);
}

bool DBGroup::saveOutsideFriendGroup(const CRosterInfoData &groupData)
{
    return saveGroupRow(outsideGroups(), groupData);
}

bool DBGroup::delGroupById(const QString &strGroupId)
{
    return DBSql::run(DB::getBasicInfoThreadDB(), innerGroups().remove,
                      { DBSql::nonNull(strGroupId) })
        .ok;
}

bool DBGroup::delOutsideFriendGroupById(const QString &strGroupId)
{
    return DBSql::run(DB::getBasicInfoThreadDB(), outsideGroups().remove,
                      { DBSql::nonNull(strGroupId) })
        .ok;
}

bool DBGroup::updateGroup(const QString &strGroupId, const QString &strGroupName)
{
    return DBSql::run(DB::getBasicInfoThreadDB(), innerGroups().update,
                      { DBSql::nonNull(strGroupName), DBSql::nonNull(strGroupId) })
        .ok;
}

bool DBGroup::updateOutsideFriendGroup(const QString &strGroupId, const QString &strGroupName)
{
    return DBSql::run(DB::getBasicInfoThreadDB(), outsideGroups().update,
                      { DBSql::nonNull(strGroupName), DBSql::nonNull(strGroupId) })
        .ok;
}

void DBGroup::saveGroupFriendVersion(const QString &strMyJid, const QString &strVersion)
{
    saveGroupVersion(innerGroups(), strMyJid, strVersion);
}

void DBGroup::saveOutsideGroupFriendVersion(const QString &strMyJid, const QString &strVersion)
{
    saveGroupVersion(outsideGroups(), strMyJid, strVersion);
}

QList<GroupData> DBGroup::getGroupList()
{
    return groupList(innerGroups());
}

QList<GroupData> DBGroup::getOutsideFriendGroupList()
{
    return groupList(outsideGroups());
}

QString DBGroup::getGroupFriendVersion(const QString &myJid)
{
    return groupVersion(innerGroups(), myJid);
}

QString DBGroup::getOutsideGroupFriendVersion(const QString &myJid)
{
    return groupVersion(outsideGroups(), myJid);
}
