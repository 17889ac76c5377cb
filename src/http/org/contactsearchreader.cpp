/*
 * Turns the body of a contact search reply into one result: a count, users, departments and a
 * room. Reading the bytes first tries readPlain(), which fills the records straight from the text
 * and gives no answer where it cannot decide; the body is then parsed into a tree and read again
 * from the start, and only that way produces error texts. Both ways share completeUser(),
 * completeRoom() and the presence rule, so derived fields agree. The member names stand twice, in
 * the tree functions and in searchText, and must be changed together.
 */
#include "org/contactsearchreader.h"

#include "core/safebasename.h"
#include "json/jsonaccess.h"
#include "json/jsonpullvalue.h"
#include "json/jsonreader.h"
#include "org/presencerules.h"
#include "pinyin/cchcharactertopp.h"

#include <iterator>
#include <limits>

namespace {

// The search's presence rule over one user's "presenceList".
PresenceRules::Values readUserPresence(const Json::Value &list, QString *error)
{
    // The entries are gathered first because the rule judges a user's whole list at once, not one
    // entry at a time.
    QList<PresenceRules::Entry> entries;
    for (const Json::Value &item : list) {
        JsonReader reader(item);
        PresenceRules::Entry entry;
        // Only the exact text "true" counts as available; a missing member or another text does
        // not.
        entry.available = reader.readText("available") == QLatin1String("true");
        entry.show = reader.readText("show");
        entry.platform = reader.readText("platform");
        entry.resource = reader.readText("resource");
        // One bad entry drops the user's whole presence. The caller learns of it through `error`
        // alone, as the returned values are merely the defaults.
        if (reader.failed()) {
            *error = QStringLiteral("presenceList: ") + reader.error();
            return {};
        }
        entries.append(entry);
    }
    return PresenceRules::search(entries);
}

// What a user's record takes from its other fields.
void completeUser(SearchUserData *user)
{
    // Needs the text fields read before it. With no userId, employeeCode "1001" and no nickname,
    // the jid, the account and the nickname all become "1001"; the account must be set before the
    // nickname falls back on it.
    user->jid = user->userId.isEmpty() ? user->employeeCode : user->userId;
    user->account = user->employeeCode;
    if (user->nickName.isEmpty())
        user->nickName = user->account;
    user->isLoaded = true;
    user->setHeadImagePath(user->photoName);
}

// What a room's record takes from its other fields and from the members
// that are no fields of it.
struct RoomExtras
{
    int userCount = 0;
    QString image;
    bool dismissed = false;
    int roomType = 0;
};

// Runs once the room's own members are read, since it derives from the names, the flags and the
// extras. Both readers call it, so a derived field belongs here and not in either of them.
void completeRoom(const RoomExtras &extras, const ContactSearchReader::Account &account,
                  MucData *room)
{
    room->namePY = CChCharacterToPP::toPinyin(room->roomName, false);
    room->roomRemarksPY = CChCharacterToPP::toPinyin(room->roomRemarks, false);
    room->memberCount = QString::number(extras.userCount);
    // Only a plain file name: the service's text never leaves the folder.
    if (!extras.image.isEmpty() && isPlainFileName(extras.image)
        && !account.dataDirectory.isEmpty())
        room->headImage = account.dataDirectory + QLatin1String("/designHeadImage/") + extras.image;
    // Either flag is enough to make the room count as gone: autoDismissed, kept in the record, or
    // dismissed, which lives only in the extras.
    room->isExist = !(room->isAutoRelease || extras.dismissed);
    // Only 1 and 2 are cast, so the enum's values for them must match the service's numbers. Any
    // other type, such as 0 or 7, becomes Ordinary instead of an enum value nobody defined.
    room->classify = extras.roomType == 1 || extras.roomType == 2
        ? MucData::MucClassify(extras.roomType)
        : MucData::Ordinary;
}

bool readUser(const Json::Value &entry, const ContactSearchReader::Account &account,
              SearchUserData *user, QString *error)
{
    // The reader remembers a failure, so the fields are read without a check after each and
    // failed() is asked once, after the last read.
    JsonReader reader(entry);
    // Read before the organisation name, which depends on it.
    user->companyCode = reader.readText("companyCode");
    user->userId = reader.readText("userId");
    user->employeeCode = reader.readText("employeeCode");
    user->photoName = reader.readText("photoName");
    user->nickName = reader.readText("nickName");
    user->spelling = reader.readText("spelling");
    user->duty = reader.readText("duty");
    // Users of the account's own company show their department, others their company: for an
    // account of company A, a user of A takes "orgName" and a user of B takes "companyName".
    user->orgName = reader.readText(user->companyCode == account.companyCode ? "orgName"
                                                                             : "companyName");
    user->mobile = reader.readText("mobile");
    user->otherPhone = reader.readText("otherPhone");
    user->email = reader.readText("email");
    user->orgId = reader.readText("orgId");
    user->leaderId = reader.readText("leaderId");
    user->leaderName = reader.readText("leaderName");
    user->labelObjectId = reader.readText("labelObjectId");
    user->honorLevel = reader.readInt("honorLevel");
    completeUser(user);
    const Json::Value &presenceList = reader.readArray("presenceList");
    if (reader.failed()) {
        *error = QStringLiteral("userList: ") + reader.error();
        return false;
    }
    const PresenceRules::Values presence = readUserPresence(presenceList, error);
    user->pcShowType = presence.pcShowType;
    user->mobileType = presence.mobileType;
    // The error text doubles as the result of the presence reading, so it must be empty on entry.
    // read() keeps to this by stopping at the first failure.
    return error->isEmpty();
}

bool readDepartment(const Json::Value &entry, OrgElement *department, QString *error)
{
    JsonReader reader(entry);
    department->elementId = reader.readText("orgId");
    department->name = reader.readText("orgName");
    department->fullName = reader.readText("fullName");
    department->parentId = reader.readText("parentOrgId");
    // Derived from the name; a "spelling" member in the reply would be ignored, unlike for users.
    department->spelling = CChCharacterToPP::toPinyin(department->name, true);
    if (reader.failed())
        *error = QStringLiteral("orgList: ") + reader.error();
    return !reader.failed();
}

bool readRoom(const Json::Value &object, const ContactSearchReader::Account &account,
              MucData *room, QString *error)
{
    JsonReader reader(object);
    RoomExtras extras;
    room->roomJid = reader.readText("roomId");
    room->roomName = reader.readText("subject");
    room->roomRemarks = reader.readText("notes");
    room->createTime = reader.readText("createDate");
    // The names cross over here: the reply's "owner" goes to managerJid and its "creator" to
    // ownerJid. kRoomTexts keeps the same pairing.
    room->managerJid = reader.readText("owner");
    room->ownerJid = reader.readText("creator");
    extras.userCount = reader.readInt("userCount");
    // The record's own value is handed over as the default, here and for the flags below, so the
    // defaults are kept in MucData and not repeated here.
    room->maxUsers = reader.readInt("maxUsers", room->maxUsers);
    room->noticeId = reader.readText("noticeId");
    room->isChatDisable = reader.readBool("chatDisable", room->isChatDisable);
    room->roomnumber = reader.readText("roomNo");
    room->isnumsearchable = reader.readBool("roomNoEnable", room->isnumsearchable);
    extras.image = reader.readText("img");
    room->isOpenBarCode = reader.readBool("qrEnable", room->isOpenBarCode);
    room->isOpenJoinValidate = reader.readBool("validate", room->isOpenJoinValidate);
    room->isAutoRelease = reader.readBool("autoDismissed", room->isAutoRelease);
    room->isOpenWaterMark = reader.readBool("openWatermark", room->isOpenWaterMark);
    room->isInnerMuc = reader.readBool("isInnerGroup", room->isInnerMuc);
    room->companyCode = reader.readText("companyCode");
    room->isOwnerAtAll = reader.readBool("atAllDisable", room->isOwnerAtAll);
    extras.dismissed = reader.readBool("dismissed");
    extras.roomType = reader.readInt("roomType");
    room->isMember = reader.readBool("isMember", room->isMember);
    room->openGroupCard = reader.readBool("openGroupCard", room->openGroupCard);
    completeRoom(extras, account, room);
    // A single owner that is not a text, null included, refuses the room and with it the whole
    // reply.
    for (const Json::Value &owner : reader.readArray("subOwner")) {
        if (!owner.isString()) {
            *error = QStringLiteral("room: \"subOwner\" holds %1, not a text")
                         .arg(JsonAccess::typeName(owner));
            return false;
        }
        room->subOwners.append(JsonAccess::toTextStrict(owner));
    }
    // Asked only after the loop, because reading "subOwner" can fail as well.
    if (reader.failed())
        *error = QStringLiteral("room: ") + reader.error();
    return !reader.failed();
}

// The reading of plain replies straight from the text (JsonPullValue): the
// records the tree reading gives, or false wherever it is to judge the reply.
namespace searchText {

using namespace JsonPullValue;

// "orgName" and "companyName" are missing on purpose: both feed the one field orgName, and which
// of them counts is known only when the companyCode has been read.
const TextField<SearchUserData> kUserTexts[] = {
    { "companyCode", &SearchUserData::companyCode },
    { "userId", &SearchUserData::userId },
    { "employeeCode", &SearchUserData::employeeCode },
    { "photoName", &SearchUserData::photoName },
    { "nickName", &SearchUserData::nickName },
    { "spelling", &SearchUserData::spelling },
    { "duty", &SearchUserData::duty },
    { "mobile", &SearchUserData::mobile },
    { "otherPhone", &SearchUserData::otherPhone },
    { "email", &SearchUserData::email },
    { "orgId", &SearchUserData::orgId },
    { "leaderId", &SearchUserData::leaderId },
    { "leaderName", &SearchUserData::leaderName },
    { "labelObjectId", &SearchUserData::labelObjectId },
};

// "available" is not in the table because the record holds it as a bool, made from a text.
const TextField<PresenceRules::Entry> kPresenceTexts[] = {
    { "show", &PresenceRules::Entry::show },
    { "platform", &PresenceRules::Entry::platform },
    { "resource", &PresenceRules::Entry::resource },
};

// The spelling has no entry, as readDepartment() derives it from the name.
const TextField<OrgElement> kDepartmentTexts[] = {
    { "orgId", &OrgElement::elementId },
    { "orgName", &OrgElement::name },
    { "fullName", &OrgElement::fullName },
    { "parentOrgId", &OrgElement::parentId },
};

const TextField<MucData> kRoomTexts[] = {
    { "roomId", &MucData::roomJid },          { "subject", &MucData::roomName },
    { "notes", &MucData::roomRemarks },       { "createDate", &MucData::createTime },
    { "owner", &MucData::managerJid },        { "creator", &MucData::ownerJid },
    { "noticeId", &MucData::noticeId },       { "roomNo", &MucData::roomnumber },
    { "companyCode", &MucData::companyCode },
};

// The position in this table matters: readRoom() marks flag i as seen under number 10 + i, so the
// ten flags take 10 to 19. An eleventh would collide with "dismissed" at 20.
const struct
{
    const char *key;
    bool MucData::*field;
} kRoomFlags[] = {
    { "chatDisable", &MucData::isChatDisable },   { "roomNoEnable", &MucData::isnumsearchable },
    { "qrEnable", &MucData::isOpenBarCode },      { "validate", &MucData::isOpenJoinValidate },
    { "autoDismissed", &MucData::isAutoRelease }, { "openWatermark", &MucData::isOpenWaterMark },
    { "isInnerGroup", &MucData::isInnerMuc },     { "atAllDisable", &MucData::isOwnerAtAll },
    { "isMember", &MucData::isMember },           { "openGroupCard", &MucData::openGroupCard },
};

bool readPresence(JsonPullReader &json, PresenceRules::Values *values)
{
    QList<PresenceRules::Entry> entries;
    const bool read = readArray(json, [&] {
        PresenceRules::Entry entry;
        // The texts are cleared first because a member absent from the reply is never visited by
        // the loop below.
        clearTexts(kPresenceTexts, &entry);
        QString available = QLatin1String("");
        quint64 seen = 0;
        const bool readEntry = readObject(json, [&](QLatin1String key) {
            // An empty optional means the key is not in the table and the search goes on; a value
            // means it was, and tells whether its text could be read.
            if (const std::optional<bool> text
                = readTextField(json, key, kPresenceTexts, &entry, &seen))
                return *text;
            if (key == QLatin1String("available"))
                return firstTime(&seen, 8) && readString(json, &available);
            return json.skip();
        });
        // Evaluated after the whole object, as its members may come in any order. The entry is
        // appended even when its reading failed, since the false returned next makes the caller
        // discard everything.
        entry.available = available == QLatin1String("true");
        entries.append(entry);
        return readEntry;
    });
    *values = PresenceRules::search(entries);
    return read;
}

bool readUser(JsonPullReader &json, const ContactSearchReader::Account &account,
              SearchUserData *user)
{
    clearTexts(kUserTexts, user);
    // Both names are kept until the object ends, because "companyCode" may follow them in the
    // text. The tree reading can look it up first and needs no such detour.
    QString orgName = QLatin1String("");
    QString companyName = QLatin1String("");
    PresenceRules::Values presence;
    quint64 seen = 0;
    const bool read = readObject(json, [&](QLatin1String key) {
        if (const std::optional<bool> text = readTextField(json, key, kUserTexts, user, &seen))
            return *text;
        // Numbers 16 to 19 lie above the fourteen entries of kUserTexts, which share the same
        // `seen` mask. A member met twice ends the plain reading and leaves the reply to the tree.
        if (key == QLatin1String("orgName"))
            return firstTime(&seen, 16) && readString(json, &orgName);
        if (key == QLatin1String("companyName"))
            return firstTime(&seen, 17) && readString(json, &companyName);
        if (key == QLatin1String("honorLevel"))
            return firstTime(&seen, 18) && readOptionalInt(json, &user->honorLevel);
        if (key == QLatin1String("presenceList"))
            return firstTime(&seen, 19) && readPresence(json, &presence);
        return json.skip();
    });
    user->orgName = user->companyCode == account.companyCode ? orgName : companyName;
    completeUser(user);
    user->pcShowType = presence.pcShowType;
    user->mobileType = presence.mobileType;
    return read;
}

bool readDepartment(JsonPullReader &json, OrgElement *department)
{
    clearTexts(kDepartmentTexts, department);
    quint64 seen = 0;
    const bool read = readObject(json, [&](QLatin1String key) {
        if (const std::optional<bool> text
            = readTextField(json, key, kDepartmentTexts, department, &seen))
            return *text;
        return json.skip();
    });
    // Runs even if the object broke off; the caller then drops the record.
    department->spelling = CChCharacterToPP::toPinyin(department->name, true);
    return read;
}

bool readSubOwners(JsonPullReader &json, QStringList *owners)
{
    return readArray(json, [&] {
        QString owner;
        // Only a text: the tree refuses a null owner.
        if (json.peek() != JsonPullReader::String || !json.readText(&owner))
            return false;
        owners->append(owner);
        return true;
    });
}

bool readRoom(JsonPullReader &json, const ContactSearchReader::Account &account, MucData *room)
{
    clearTexts(kRoomTexts, room);
    RoomExtras extras;
    // Starts as an empty text, like the cleared fields, so a reply without "img" sets no head
    // image in completeRoom().
    extras.image = QLatin1String("");
    quint64 seen = 0;
    const bool read = readObject(json, [&](QLatin1String key) {
        if (const std::optional<bool> text = readTextField(json, key, kRoomTexts, room, &seen))
            return *text;
        // Each number in `seen` may be used once per object: the nine texts come first, "img" has
        // 9, the flags 10 to 19 and the members below 20 to 24. A number used twice would make one
        // member look like a repeat of another.
        for (std::size_t i = 0; i < std::size(kRoomFlags); ++i) {
            if (key == QLatin1String(kRoomFlags[i].key))
                return firstTime(&seen, 10 + i)
                    && readOptionalBool(json, &(room->*kRoomFlags[i].field));
        }
        if (key == QLatin1String("img"))
            return firstTime(&seen, 9) && readString(json, &extras.image);
        if (key == QLatin1String("dismissed"))
            return firstTime(&seen, 20) && readOptionalBool(json, &extras.dismissed);
        if (key == QLatin1String("userCount"))
            return firstTime(&seen, 21) && readOptionalInt(json, &extras.userCount);
        if (key == QLatin1String("maxUsers"))
            return firstTime(&seen, 22) && readOptionalInt(json, &room->maxUsers);
        if (key == QLatin1String("roomType"))
            return firstTime(&seen, 23) && readOptionalInt(json, &extras.roomType);
        if (key == QLatin1String("subOwner"))
            return firstTime(&seen, 24) && readSubOwners(json, &room->subOwners);
        return json.skip();
    });
    // Only now are the name, the flags and the extras final, whatever order the members came in.
    completeRoom(extras, account, room);
    return read;
}

bool readData(JsonPullReader &json, const ContactSearchReader::Account &account,
              ContactSearchReader::Result *result)
{
    // A null "data" is an answer without results: the result keeps its defaults, as in the tree
    // reading.
    if (json.peek() == JsonPullReader::Null)
        return json.skip();
    quint64 seen = 0;
    return readObject(json, [&](QLatin1String key) {
        if (key == QLatin1String("count"))
            return firstTime(&seen, 0) && readOptionalInt(json, &result->count);
        if (key == QLatin1String("userList")) {
            // Each record filled in place: nothing else joins its list meanwhile.
            return firstTime(&seen, 1) && readArray(json, [&] {
                       // The record is appended before it is read, so a failure leaves a
                       // half-filled one in the list. That is allowed because a false from here
                       // makes readPlain() return no result at all.
                       result->users.userList.append(SearchUserData());
                       ++result->users.userCount;
                       return readUser(json, account, &result->users.userList.last());
                   });
        }
        if (key == QLatin1String("orgList")) {
            return firstTime(&seen, 2) && readArray(json, [&] {
                       result->departments.append(OrgElement());
                       return readDepartment(json, &result->departments.last());
                   });
        }
        if (key == QLatin1String("room")) {
            // An object, or null; the tree refuses anything else.
            return firstTime(&seen, 3)
                && (json.peek() == JsonPullReader::Null ? json.skip()
                                                        : readRoom(json, account, &result->room));
        }
        return json.skip();
    });
}

} // namespace searchText

// Builds a fresh result holding nothing but the error, so records read before the failure never
// reach the caller.
ContactSearchReader::Result failure(const QString &error)
{
    ContactSearchReader::Result result;
    result.error = error;
    return result;
}

} // namespace

ContactSearchReader::Result ContactSearchReader::read(const Json::Value &root,
                                                     const Account &account)
{
    if (!root.isObject())
        return failure(
            QStringLiteral("the root is %1, not an object").arg(JsonAccess::typeName(root)));
    Result result;
    bool wrong = false;
    // A missing code counts as 0 here, whereas readPlain() declines such a reply and leaves it to
    // this function.
    result.code = JsonAccess::toInt64Strict(root["code"], 0, &wrong);
    if (wrong)
        return failure(QStringLiteral("\"code\" is %1, not an integer")
                           .arg(JsonAccess::typeName(root["code"])));
    const Json::Value &data = root["data"];
    if (data.isNull()) {
        result.ok = true;
        return result;
    }
    JsonReader reader(data);
    result.count = reader.readInt("count");
    const Json::Value &users = reader.readArray("userList");
    const Json::Value &departments = reader.readArray("orgList");
    const Json::Value &room = reader.value("room");
    // The shape of "data" is checked before the code is looked at: a "room" that is a text refuses
    // the reply even when the code is not 0.
    if (!room.isNull() && !room.isObject())
        return failure(QStringLiteral("data: \"room\" is %1, not an object")
                           .arg(JsonAccess::typeName(room)));
    if (reader.failed())
        return failure(QStringLiteral("data: ") + reader.error());
    // With another code the lists are not read, so a faulty user in them does not turn the
    // service's answer into a read error. The count stays.
    if (result.code != 0) {
        result.ok = true;
        return result;
    }

    QString error;
    // The first entry that cannot be read fails the whole search; there are no partial results.
    for (const Json::Value &entry : users) {
        SearchUserData user;
        if (!readUser(entry, account, &user, &error))
            return failure(error);
        result.users.userList.append(user);
        ++result.users.userCount;
    }
    for (const Json::Value &entry : departments) {
        OrgElement department;
        if (!readDepartment(entry, &department, &error))
            return failure(error);
        result.departments.append(department);
    }
    // A missing or null room leaves the default record in the result, without an error.
    if (!room.isNull() && !readRoom(room, account, &result.room, &error))
        return failure(error);
    result.ok = true;
    return result;
}

std::optional<ContactSearchReader::Result> ContactSearchReader::readPlain(const QByteArray &body,
                                                                          const Account &account)
{
    // Fills a local result and returns it only when the whole body was read, so declining leaves
    // no trace and the tree can start over.
    JsonPullReader json(body);
    Result result;
    qint64 code = 0;
    quint64 seen = 0;
    const bool read = searchText::readObject(json, [&](QLatin1String key) {
        if (key == QLatin1String("code"))
            return searchText::firstTime(&seen, 0) && json.readInteger(&code);
        if (key == QLatin1String("data"))
            return searchText::firstTime(&seen, 1) && searchText::readData(json, account, &result);
        return json.skip();
    });
    // Bit 0 of `seen` stands for "code". {"data":null} lacks it and goes to the tree, which reads
    // 0; so does a code beyond the int range such as 3000000000, and a body with anything but its
    // one object.
    if (!read || !json.atEnd() || !(seen & 1) || code < std::numeric_limits<int>::min()
        || code > std::numeric_limits<int>::max())
        return std::nullopt;
    result.ok = true;
    result.code = code;
    // The code may come after "data" in the text, so the lists may already be filled and are
    // emptied here to match the tree, which stops before reading them.
    if (code != 0) {
        // An answer without results, whatever the lists hold; only the count stays.
        result.users = SearchResponseData();
        result.departments.clear();
        result.room = MucData();
    }
    return result;
}

// A large result reads straight from its text: a jsoncpp tree of it took
// several times as long as QJsonDocument takes to parse the same bytes, and
// twice its memory.
ContactSearchReader::Result ContactSearchReader::read(const QByteArray &body,
                                                     const Account &account)
{
    // No value means undecided, not wrong. A reply with code 5 and a faulty user is declined here,
    // yet the tree accepts it, because it does not read the lists for that code.
    if (std::optional<Result> found = readPlain(body, account))
        return *found;
    Json::Value root;
    QString error;
    if (!JsonAccess::parse(body, &root, &error))
        return failure(QStringLiteral("not JSON: ") + error);
    return read(root, account);
}
