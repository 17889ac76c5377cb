/*
 * Keeps the user's session groups and the membership of sessions in them, as two tables of the
 * session database. Writers check their ids, sometimes look for an existing row, and send one
 * statement through runGroupStatement on the calling thread's connection; removing a group takes
 * two. Readers use DBSession::getDB and build their results from plain rows. A membership row is
 * keyed by the session, so putting a session in another group rewrites its row and doesn't add a
 * second.
 */
#include "sessions/dbsessiongroup.h"

#include "core/dbrowvalue.h"
#include "core/dbsql.h"
#include "sessions/dbsession.h"

#include <QSqlQuery>

namespace {

// The connection is the caller's choice: writers pass the thread connection, so the check and the
// statement after it run on the same one. A failed query answers false, like an empty result.
bool groupQueryHasRow(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery query(db);
    return DBSql::exec(query, sql, values) && query.next();
}

bool runGroupStatement(const QString &sql, const QVariantList &values)
{
    // True means the statement ran, not that it changed a row: an UPDATE or DELETE that matches
    // nothing also succeeds.
    return DBSql::run(DBSession::getThreadDB(), sql, values).ok;
}

// Columns 0 to 3 of a group row: id, name, pin, icon kind.
CSessionGroupData groupFromRow(const QSqlQuery &query)
{
    // Both SELECTs of getAllSessionGroups start with these four columns in this order. The session
    // list isn't set here; the caller fills it when it has one.
    CSessionGroupData group;
    group.sessionGroupId = query.value(0).toString();
    group.setName(query.value(1).toString());
    group.isTop = DBRowValue::isLetterT(query.value(2));
    group.IconType = query.value(3).toLongLong();
    return group;
}

} // namespace

bool DBSessionGroup::saveSessionGroup(const QString &strGroupId, const QString &strGroupName,
                                      bool bIsTop, qint64 iIconType)
{
    if (strGroupId.isEmpty() || strGroupName.isEmpty())
        return false;
    // The id is the primary key, so a second INSERT would fail and answer false. Looking first
    // makes saving a known group a success that writes nothing.
    if (groupQueryHasRow(DBSession::getThreadDB(),
                         QStringLiteral("SELECT 1 FROM sessiongroups WHERE sessionGroupId = ?"),
                         { strGroupId }))
        return true;
    return runGroupStatement(
        QStringLiteral("INSERT INTO sessiongroups(sessionGroupId, sessionGroupName, isTop, "
                       "IconType) VALUES(?, ?, ?, ?)"),
        { strGroupId, strGroupName, DBRowValue::letterFlag(bIsTop), iIconType });
}

bool DBSessionGroup::resetSessionGroupName(const QString &strGroupId,
                                           const QString &strGroupNewName)
{
    if (strGroupId.isEmpty() || strGroupNewName.isEmpty())
        return false;
    // The UPDATE alone would answer true for an unknown group, because changing no row is still a
    // success. This check is what makes the answer false.
    if (!groupQueryHasRow(DBSession::getThreadDB(),
                          QStringLiteral("SELECT 1 FROM sessiongroups WHERE sessionGroupId = ?"),
                          { strGroupId }))
        return false;
    return runGroupStatement(QStringLiteral("UPDATE sessiongroups SET sessionGroupName = ? WHERE "
                                            "sessionGroupId = ?"),
                             { strGroupNewName, strGroupId });
}

bool DBSessionGroup::updateSessionGroupTop(const QString &strGroupId, bool bIsTop)
{
    if (strGroupId.isEmpty())
        return false;
    // No check for the row here, unlike the renaming: an unknown group answers true and nothing
    // changes.
    return runGroupStatement(
        QStringLiteral("UPDATE sessiongroups SET isTop = ? WHERE sessionGroupId = ?"),
        { DBRowValue::letterFlag(bIsTop), strGroupId });
}

bool DBSessionGroup::updateSessionGroupIconType(const QString &strGroupId, qint64 iIconType)
{
    if (strGroupId.isEmpty())
        return false;
    // Follows the same rule as the pin: true says that the statement ran, even when no group has
    // this id.
    return runGroupStatement(
        QStringLiteral("UPDATE sessiongroups SET IconType = ? WHERE sessionGroupId = ?"),
        { iIconType, strGroupId });
}

bool DBSessionGroup::deleteSessionGroupById(const QString &strGroupId)
{
    if (strGroupId.isEmpty())
        return false;
    // The group row goes first. Memberships whose group row is gone no longer show in
    // getAllSessionGroups, since its inner join needs both sides.
    if (!runGroupStatement(QStringLiteral("DELETE FROM sessiongroups WHERE sessionGroupId = ?"),
                           { strGroupId }))
        return false;
    return runGroupStatement(
        QStringLiteral("DELETE FROM sessionsinsidegroup WHERE sessionGroupId = ?"), { strGroupId });
}

bool DBSessionGroup::addSessionToGroup(const QString &strSessionJid, const QString &strGroupId)
{
    if (strSessionJid.isEmpty() || strGroupId.isEmpty())
        return false;
    // The search is by session alone, whatever its group. If s is in g1 and is added to g2, its
    // one row changes from (s, g1) to (s, g2); inserting a second row for s would break the
    // primary key.
    if (groupQueryHasRow(DBSession::getThreadDB(),
                         QStringLiteral("SELECT 1 FROM sessionsinsidegroup WHERE sessionJid = ?"),
                         { strSessionJid }))
        return runGroupStatement(
            QStringLiteral("UPDATE sessionsinsidegroup SET sessionGroupId = ? WHERE "
                           "sessionJid = ?"),
            { strGroupId, strSessionJid });
    return runGroupStatement(
        QStringLiteral("INSERT INTO sessionsinsidegroup (sessionJid, sessionGroupId) "
                       "VALUES(?, ?)"),
        { strSessionJid, strGroupId });
}

void DBSessionGroup::addSessionsToGroup(const QString &strGroupId,
                                        const QStringList &sessionJidList)
{
    if (strGroupId.isEmpty())
        return;
    // Each id is a separate statement with its result dropped, so one failure doesn't hold up the
    // ids after it. An id listed twice just has its row updated again.
    for (const QString &sessionJid : sessionJidList) {
        if (!sessionJid.isEmpty())
            addSessionToGroup(sessionJid, strGroupId);
    }
}

bool DBSessionGroup::moveSessionById(const QString &strSessionJid, const QString &strTargetGroupId)
{
    if (strSessionJid.isEmpty())
        return false;
    if (strTargetGroupId.isEmpty())
        return runGroupStatement(
            QStringLiteral("DELETE FROM sessionsinsidegroup WHERE sessionJid = ?"),
            { strSessionJid });
    // A plain UPDATE, where addSessionToGroup would insert a missing row. For a session in no
    // group it changes nothing and still answers true.
    return runGroupStatement(
        QStringLiteral("UPDATE sessionsinsidegroup SET sessionGroupId = ? WHERE "
                       "sessionJid = ?"),
        { strTargetGroupId, strSessionJid });
}

bool DBSessionGroup::deleteSessionsFromGroup(const QString &strGroupId,
                                             const QStringList &sessionJidList)
{
    if (strGroupId.isEmpty() || sessionJidList.isEmpty())
        return false;
    QStringList listed = sessionJidList;
    listed.removeAll(QString()); // the empty text too
    if (listed.isEmpty())
        return true;
    // The group's placeholder comes first in the statement, so its id is bound first. For group g
    // and the list "a", "", "b", the empty id has been dropped, the IN list gets two placeholders
    // and the values are g, a, b. The count must come from `listed`, not from the original list,
    // or values and placeholders would differ in number.
    QVariantList values { strGroupId };
    values += DBRowValue::texts(listed);
    return runGroupStatement(
        QStringLiteral("DELETE FROM sessionsinsidegroup WHERE sessionGroupId = ? AND "
                       "sessionJid IN (")
            + DBSql::inPlaceholders(listed.size()) + QStringLiteral(")"),
        values);
}

bool DBSessionGroup::hasSessionGroup()
{
    return groupQueryHasRow(DBSession::getDB(),
                            QStringLiteral("SELECT 1 FROM sessiongroups LIMIT 1"), {});
}

// Works in two passes over one map: first the groups that have sessions, with their ids joined
// into one text, then all groups, to add those the inner join left out. QMap keeps the result
// sorted by group id, not by name or pin.
QMap<QString, CSessionGroupData> DBSessionGroup::getAllSessionGroups()
{
    QMap<QString, CSessionGroupData> groups;
    QSqlQuery query(DBSession::getDB());
    if (DBSql::exec(query,
                    QStringLiteral("SELECT a.sessionGroupId, a.sessionGroupName, a.isTop, "
                                   "a.IconType, GROUP_CONCAT(b.sessionJid) AS 'sessionJidList' "
                                   "FROM sessiongroups a INNER JOIN sessionsinsidegroup b ON "
                                   "a.sessionGroupId = b.sessionGroupId GROUP BY "
                                   "a.sessionGroupId"))) {
        while (query.next()) {
            CSessionGroupData group = groupFromRow(query);
            if (group.sessionGroupId.isEmpty())
                continue;
            // GROUP_CONCAT joins with a comma by default, so "a,b" becomes the list a, b. The
            // inner join gives only groups with a membership row; for a group without one the
            // joined text would be empty, and splitting that gives a list with one empty id, not
            // an empty list.
            group.sessionJidList = query.value(4).toString().split(QLatin1Char(','));
            groups.insert(group.sessionGroupId, group);
        }
    }
    // Groups without sessions.
    if (DBSql::exec(query,
                    QStringLiteral("SELECT sessionGroupId, sessionGroupName, isTop, "
                                   "IconType FROM sessiongroups"))) {
        while (query.next()) {
            const CSessionGroupData group = groupFromRow(query);
            // Keeps the entry of the first pass. Inserting over it would replace a filled session
            // list with an empty one.
            if (!groups.contains(group.sessionGroupId))
                groups.insert(group.sessionGroupId, group);
        }
    }
    return groups;
}

QStringList DBSessionGroup::getSessionJidListByGroupId(const QString &strGroupId)
{
    QStringList sessions;
    if (strGroupId.isEmpty())
        return sessions;
    // An unknown group and a failed query both give the empty list. The statement has no ORDER BY,
    // so callers shouldn't rely on the order of the ids.
    QSqlQuery query(DBSession::getDB());
    if (DBSql::exec(query,
                    QStringLiteral("SELECT sessionJid FROM sessionsinsidegroup WHERE "
                                   "sessionGroupId = ?"),
                    { strGroupId })) {
        while (query.next()) {
            const QString sessionJid = query.value(0).toString();
            if (!sessionJid.isEmpty())
                sessions << sessionJid;
        }
    }
    return sessions;
}
