#pragma once

#include "records/messages/csessiongroupdata.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The user's session groups in "sessionManager.db": sessiongroups (one row
// per group) and sessionsinsidegroup (the group of each session; at most
// one). Writers run on the calling thread's pooled connection and answer
// whether their last statement succeeded (false without a statement when an
// id or name they need is empty); readers run on DBSession::getDB.
class DBSessionGroup
{
public:
    // Creates the group once; an existing group keeps its values (true).
    static bool saveSessionGroup(const QString &strGroupId, const QString &strGroupName,
                                 bool bIsTop, qint64 iIconType);
    // False for a group without a row.
    static bool resetSessionGroupName(const QString &strGroupId, const QString &strGroupNewName);
    static bool updateSessionGroupTop(const QString &strGroupId, bool bIsTop);
    static bool updateSessionGroupIconType(const QString &strGroupId, qint64 iIconType);
    // The group, then (only when that succeeded) its memberships.
    static bool deleteSessionGroupById(const QString &strGroupId);
    // Into the group, out of any other.
    static bool addSessionToGroup(const QString &strSessionJid, const QString &strGroupId);
    // The same for each non-empty id; no result.
    static void addSessionsToGroup(const QString &strGroupId, const QStringList &sessionJidList);
    // A session in a group to another one; an empty target takes it out of
    // its group. A session in no group stays in none.
    static bool moveSessionById(const QString &strSessionJid, const QString &strTargetGroupId);
    // Takes the listed sessions of this group out of it; sessions of other
    // groups stay. True when every listed id is empty.
    static bool deleteSessionsFromGroup(const QString &strGroupId,
                                        const QStringList &sessionJidList);

    static bool hasSessionGroup();
    // By group id, each with its sessions (none for an empty group).
    static QMap<QString, CSessionGroupData> getAllSessionGroups();
    static QStringList getSessionJidListByGroupId(const QString &strGroupId);
};
