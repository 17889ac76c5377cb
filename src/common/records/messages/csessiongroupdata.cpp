/*
 * Compares session groups without regard to the order of their sessions and keeps line feeds out
 * of the shown name.
 */
#include "records/messages/csessiongroupdata.h"

CSessionGroupData::CSessionGroupData()
    : sessionGroupId(QStringLiteral(""))
    , sessionGroupName(QStringLiteral(""))
{ }

bool CSessionGroupData::operator==(const CSessionGroupData &other) const
{
    if (sessionGroupId != other.sessionGroupId || sessionGroupName != other.sessionGroupName
        || isTop != other.isTop || IconType != other.IconType
        || sessionJidList.size() != other.sessionJidList.size())
        return false;
    // Both ways, so that lists with repeated JIDs compare the same from
    // either side.
    for (const QString &jid : sessionJidList) {
        if (!other.sessionJidList.contains(jid))
            return false;
    }
    // For A, A, B against A, B, C the first loop finds everything; only this one meets the missing
    // C.
    for (const QString &jid : other.sessionJidList) {
        if (!sessionJidList.contains(jid))
            return false;
    }
    return true;
}

void CSessionGroupData::setName(const QString &name)
{
    sessionGroupName = name;
    sessionGroupName.remove(QLatin1Char('\n'));
}

QString CSessionGroupData::displayName()
{
    // The name is a public member that can be set without setName(), so it is cleaned again here;
    // that write keeps the method from being const.
    sessionGroupName.remove(QLatin1Char('\n'));
    if (sessionGroupName.isEmpty())
        return QStringLiteral("会话分组");
    return sessionGroupName;
}
