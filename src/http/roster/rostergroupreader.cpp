#include "roster/rostergroupreader.h"

#include "core/httpreplyreader.h"
#include "json/jsonreader.h"

#include <limits>

const RosterGroupReader::Keys &RosterGroupReader::rosterKeys()
{
    static const Keys keys { "rosterGroups", "itemCount", "rosterItems" };
    return keys;
}

const RosterGroupReader::Keys &RosterGroupReader::friendKeys()
{
    static const Keys keys { "friendGroups", "friendCount", "friendItems" };
    return keys;
}

RosterGroupReader::RosterGroupReader(const Keys &keys)
    : m_keys(keys)
{ }

RosterGroupReader::Outcome RosterGroupReader::read(const QByteArray &body)
{
    return read(HttpReplyReader(200, body));
}

RosterGroupReader::Outcome RosterGroupReader::read(const HttpReplyReader &reply)
{
    m_groups.clear();
    m_version = 0;
    m_code = 0;
    m_error.clear();

    const HttpReplyReader::ResultCode code
        = reply.codeInt(HttpReplyReader::Code, HttpReplyReader::MissingFails);
    if (!code.ok)
        return unreadable(code.error);
    if (code.number < std::numeric_limits<int>::min()
        || code.number > std::numeric_limits<int>::max())
        return unreadable(QStringLiteral("\"code\" is out of range"));
    m_code = int(code.number);
    if (m_code != 0)
        return m_outcome = Refused;

    JsonReader root(reply.root());
    JsonReader data(root.readObject("data"));
    const Json::Value &groups = data.readArray(m_keys.groups);
    const int version = data.readInt("version");
    if (root.failed())
        return unreadable(root.error());
    if (data.failed())
        return unreadable(QStringLiteral("\"data\": ") + data.error());

    // Filled aside, so a reply that fails half-way leaves nothing behind.
    GroupInfoList list;
    list.reserve(int(groups.size()));
    int groupIndex = 0;
    for (const Json::Value &groupValue : groups) {
        JsonReader group(groupValue);
        CRosterInfoData info;
        info.groupId = group.readText("groupId");
        info.itemCount = group.readInt(m_keys.memberCount);
        info.groupName = group.readText("groupName");
        const Json::Value &members = group.readArray(m_keys.members);
        if (group.failed())
            return unreadable(QStringLiteral("group %1: %2").arg(groupIndex).arg(group.error()));
        info.items.reserve(int(members.size()));
        int memberIndex = 0;
        for (const Json::Value &memberValue : members) {
            JsonReader member(memberValue);
            RosterMemberItem item;
            item.nickName = member.readText("nickName");
            item.userId = member.readText("userId");
            if (member.failed())
                return unreadable(QStringLiteral("group %1, member %2: %3")
                                      .arg(groupIndex)
                                      .arg(memberIndex)
                                      .arg(member.error()));
            info.items.append(item);
            ++memberIndex;
        }
        list.append(info);
        ++groupIndex;
    }
    m_groups.swap(list);
    m_version = version;
    return m_outcome = Read;
}

RosterGroupReader::Outcome RosterGroupReader::unreadable(const QString &error)
{
    m_groups.clear();
    m_version = 0;
    m_error = error;
    return m_outcome = Unreadable;
}
