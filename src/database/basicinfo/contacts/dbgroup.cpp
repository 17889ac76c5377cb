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

bool saveGroupRow(const GroupTables &tables, const CRosterInfoData &groupData)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    const QString id = DBSql::nonNull(groupData.groupId);
    QSqlQuery query(db);
    const bool known = DBSql::exec(query, tables.selectId, { id }) && query.next()
        && !query.value(0).toString().isEmpty();
    query.finish();
    if (known)
        return DBSql::exec(query, tables.update, { DBSql::nonNull(groupData.groupName), id });
    return DBSql::exec(query, tables.insert, { id, DBSql::nonNull(groupData.groupName) });
}

void saveGroupVersion(const GroupTables &tables, const QString &myJid, const QString &version)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    const QString jid = DBSql::nonNull(myJid);
    QSqlQuery query(db);
    // A row whose version is empty is still the user's row: updated, so the
    // next version is not lost on the key.
    const bool hasRow = DBSql::exec(query, tables.selectVersion, { jid }) && query.next();
    query.finish();
    if (hasRow)
        DBSql::exec(query, tables.updateVersion, { DBSql::nonNull(version), jid });
    else
        DBSql::exec(query, tables.insertVersion, { jid, DBSql::nonNull(version) });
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
