/*
 * Turns a group-list reply into groups, a version and an outcome, by two routes. readPlain pulls
 * the values straight from the body text through the nested rosterText functions into locals, and
 * commits them only when the whole text was accepted. If it declines, read goes through the parsed
 * tree, which makes the final judgement and words the error. Both routes share the member names in
 * m_keys and set the same result members, so a change to what one accepts has to be weighed
 * against the other.
 */
#include "roster/rostergroupreader.h"

#include "core/httpreplyreader.h"
#include "json/jsonpullmembers.h"
#include "json/jsonreader.h"

#include <limits>

// The fast reading of a reply straight from its text, for plain JSON of the
// expected types; each returns false wherever the tree reading is to judge the
// reply instead (JsonPullMembers).
namespace {
namespace rosterText {

using namespace JsonPullMembers;

// The texts are set before the read, so a key the object lacks keeps that value. Other keys are
// skipped, and a false from any handler makes the tree judge the reply.
bool readMember(JsonPullReader &json, RosterMemberItem *item)
{
    item->nickName = QLatin1String("");
    item->userId = QLatin1String("");
    // One bit per known key, tested by firstTime. The bits must differ within one object, and each
    // object starts again from 0.
    unsigned seen = 0;
    return readObject(json, [&](QLatin1String key) {
        if (key == QLatin1String("nickName"))
            return firstTime(&seen, 1) && readText(json, &item->nickName);
        if (key == QLatin1String("userId"))
            return firstTime(&seen, 2) && readText(json, &item->userId);
        return json.skip();
    });
}

bool readGroup(JsonPullReader &json, const RosterGroupReader::Keys &keys, CRosterInfoData *info)
{
    info->groupId = QLatin1String("");
    info->groupName = QLatin1String("");
    unsigned seen = 0;
    return readObject(json, [&](QLatin1String key) {
        if (key == QLatin1String("groupId"))
            return firstTime(&seen, 1) && readText(json, &info->groupId);
        if (key == QLatin1String("groupName"))
            return firstTime(&seen, 2) && readText(json, &info->groupName);
        // The count and the member array go by different names in the two list shapes, so these
        // keys are compared with the caller's Keys instead of fixed texts.
        if (key == QLatin1String(keys.memberCount))
            return firstTime(&seen, 4) && readInt(json, &info->itemCount);
        if (key == QLatin1String(keys.members)) {
            return firstTime(&seen, 8) && readArray(json, [&] {
                       RosterMemberItem item;
                       const bool read = readMember(json, &item);
                       // Appended even when the read failed. That does no harm, because a false
                       // travels up to readPlain, which then drops its whole local list.
                       info->items.append(item);
                       return read;
                   });
        }
        return json.skip();
    });
}

bool readData(JsonPullReader &json, const RosterGroupReader::Keys &keys, GroupInfoList *list,
              int *version)
{
    // A null "data" is consumed and accepted: list and version stay as readPlain set them, empty
    // and 0, just as when "data" is missing.
    if (json.peek() == JsonPullReader::Null)
        return json.skip();
    unsigned seen = 0;
    return readObject(json, [&](QLatin1String key) {
        if (key == QLatin1String("version"))
            return firstTime(&seen, 1) && readInt(json, version);
        if (key == QLatin1String(keys.groups)) {
            return firstTime(&seen, 2) && readArray(json, [&] {
                       CRosterInfoData info;
                       const bool read = readGroup(json, keys, &info);
                       list->append(info);
                       return read;
                   });
        }
        return json.skip();
    });
}

} // namespace rosterText
} // namespace

const RosterGroupReader::Keys &RosterGroupReader::rosterKeys()
{
    static const Keys keys { "rosterGroups", "itemCount", "rosterItems" };
    return keys;
}

// The order of the initialisers must follow the fields of Keys: groups, memberCount, members. The
// pointers lead to string literals, so the copy each reader keeps in m_keys stays valid.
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
    // Status 200 stands in for the transfer, so a bare body takes the same way as a received
    // reply.
    return read(HttpReplyReader(200, body));
}

// A roster of tens of thousands of members reads straight from the text: a
// jsoncpp tree of it took several times as long as QJsonDocument took to
// parse the same bytes, and twice its memory.
bool RosterGroupReader::readPlain(const QByteArray &body)
{
    JsonPullReader json(body);
    // Everything is gathered in locals, as the text can turn out unacceptable at its very end,
    // after thousands of members were read.
    GroupInfoList list;
    int version = 0;
    qint64 code = 0;
    unsigned seen = 0;
    const bool read = rosterText::readObject(json, [&](QLatin1String key) {
        if (key == QLatin1String("code"))
            return rosterText::firstTime(&seen, 1) && json.readInteger(&code);
        if (key == QLatin1String("data"))
            return rosterText::firstTime(&seen, 2)
                && rosterText::readData(json, m_keys, &list, &version);
        return json.skip();
    });
    // Declines when text follows the object, when "code" never came (bit 1 unset) or when it does
    // not fit an int. A code of 2147483648, one above the largest int, is left to the tree
    // reading, which reports it as out of range.
    if (!read || !json.atEnd() || !(seen & 1) || code < std::numeric_limits<int>::min()
        || code > std::numeric_limits<int>::max())
        return false;
    // The first change to a member; each return of false lies above, which lets read start over
    // with the tree.
    m_error.clear();
    m_code = int(code);
    // A refusal drops the list even if the reply carried one, but its "data" still had to read
    // without failure to get here.
    if (m_code != 0) {
        m_groups.clear();
        m_version = 0;
        m_outcome = Refused;
        return true;
    }
    m_groups.swap(list);
    m_version = version;
    m_outcome = Read;
    return true;
}

RosterGroupReader::Outcome RosterGroupReader::read(const HttpReplyReader &reply)
{
    // The text route is tried only while the body is still unparsed. A false from readPlain is no
    // verdict, it only sends the reply on to the steps below.
    if (reply.isBodyUnparsed() && readPlain(reply.body()))
        return m_outcome;
    // Clears what an earlier read left, so that each early return below reports on this reply
    // alone.
    m_groups.clear();
    m_version = 0;
    m_code = 0;
    m_error.clear();

    const HttpReplyReader::ResultCode code
        = reply.codeInt(HttpReplyReader::Code, HttpReplyReader::MissingFails);
    if (!code.ok)
        return unreadable(code.error);
    // Checked before the narrowing to int, which could otherwise turn a large code into 0 and make
    // a refusal look like a list.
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
    // The readers keep their failure, so several reads are followed by one check. The root is
    // asked first: it holds a "data" of the wrong type, while data holds a bad member inside it.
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
        // Checked before the members are walked, so a group's own error is reported ahead of any
        // in its members. Indexes count from 0: "group 0, member 2" is the third member of the
        // first group.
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

// The common exit for failures. It leaves m_code alone, which is 0 at each call: read resets it
// first, and a code other than 0 has already returned as Refused.
RosterGroupReader::Outcome RosterGroupReader::unreadable(const QString &error)
{
    m_groups.clear();
    m_version = 0;
    m_error = error;
    return m_outcome = Unreadable;
}
