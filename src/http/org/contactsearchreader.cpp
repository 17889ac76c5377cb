#include "org/contactsearchreader.h"

#include "core/safebasename.h"
#include "json/jsonaccess.h"
#include "json/jsonreader.h"
#include "org/presencerules.h"
#include "pinyin/cchcharactertopp.h"

namespace {

// The search's presence rule over one user's "presenceList".
PresenceRules::Values readUserPresence(const Json::Value &list, QString *error)
{
    QList<PresenceRules::Entry> entries;
    for (const Json::Value &item : list) {
        JsonReader reader(item);
        PresenceRules::Entry entry;
        entry.available = reader.readText("available") == QLatin1String("true");
        entry.show = reader.readText("show");
        entry.platform = reader.readText("platform");
        entry.resource = reader.readText("resource");
        if (reader.failed()) {
            *error = QStringLiteral("presenceList: ") + reader.error();
            return {};
        }
        entries.append(entry);
    }
    return PresenceRules::search(entries);
}

bool readUser(const Json::Value &entry, const ContactSearchReader::Account &account,
              SearchUserData *user, QString *error)
{
    JsonReader reader(entry);
    user->companyCode = reader.readText("companyCode");
    user->userId = reader.readText("userId");
    user->employeeCode = reader.readText("employeeCode");
    user->jid = user->userId.isEmpty() ? user->employeeCode : user->userId;
    user->account = user->employeeCode;
    user->photoName = reader.readText("photoName");
    user->nickName = reader.readText("nickName");
    if (user->nickName.isEmpty())
        user->nickName = user->account;
    user->spelling = reader.readText("spelling");
    user->duty = reader.readText("duty");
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
    user->isLoaded = true;
    user->setHeadImagePath(user->photoName);
    const Json::Value &presenceList = reader.readArray("presenceList");
    if (reader.failed()) {
        *error = QStringLiteral("userList: ") + reader.error();
        return false;
    }
    const PresenceRules::Values presence = readUserPresence(presenceList, error);
    user->pcShowType = presence.pcShowType;
    user->mobileType = presence.mobileType;
    return error->isEmpty();
}

bool readDepartment(const Json::Value &entry, OrgElement *department, QString *error)
{
    JsonReader reader(entry);
    department->elementId = reader.readText("orgId");
    department->name = reader.readText("orgName");
    department->fullName = reader.readText("fullName");
    department->parentId = reader.readText("parentOrgId");
    department->spelling = CChCharacterToPP::toPinyin(department->name, true);
    if (reader.failed())
        *error = QStringLiteral("orgList: ") + reader.error();
    return !reader.failed();
}

bool readRoom(const Json::Value &object, const ContactSearchReader::Account &account,
              MucData *room, QString *error)
{
    JsonReader reader(object);
    room->roomJid = reader.readText("roomId");
    room->roomName = reader.readText("subject");
    room->namePY = CChCharacterToPP::toPinyin(room->roomName, false);
    room->roomRemarks = reader.readText("notes");
    room->roomRemarksPY = CChCharacterToPP::toPinyin(room->roomRemarks, false);
    room->createTime = reader.readText("createDate");
    room->managerJid = reader.readText("owner");
    room->ownerJid = reader.readText("creator");
    room->memberCount = QString::number(reader.readInt("userCount"));
    room->maxUsers = reader.readInt("maxUsers", room->maxUsers);
    room->noticeId = reader.readText("noticeId");
    room->isChatDisable = reader.readBool("chatDisable", room->isChatDisable);
    room->roomnumber = reader.readText("roomNo");
    room->isnumsearchable = reader.readBool("roomNoEnable", room->isnumsearchable);
    const QString image = reader.readText("img");
    // Only a plain file name: the service's text never leaves the folder.
    if (!image.isEmpty() && isPlainFileName(image) && !account.dataDirectory.isEmpty())
        room->headImage = account.dataDirectory + QLatin1String("/designHeadImage/") + image;
    room->isOpenBarCode = reader.readBool("qrEnable", room->isOpenBarCode);
    room->isOpenJoinValidate = reader.readBool("validate", room->isOpenJoinValidate);
    room->isAutoRelease = reader.readBool("autoDismissed", room->isAutoRelease);
    room->isOpenWaterMark = reader.readBool("openWatermark", room->isOpenWaterMark);
    room->isInnerMuc = reader.readBool("isInnerGroup", room->isInnerMuc);
    room->companyCode = reader.readText("companyCode");
    room->isOwnerAtAll = reader.readBool("atAllDisable", room->isOwnerAtAll);
    const bool dismissed = reader.readBool("dismissed");
    room->isExist = !(room->isAutoRelease || dismissed);
    const int roomType = reader.readInt("roomType");
    room->classify = roomType == 1 || roomType == 2 ? MucData::MucClassify(roomType)
                                                    : MucData::Ordinary;
    room->isMember = reader.readBool("isMember", room->isMember);
    room->openGroupCard = reader.readBool("openGroupCard", room->openGroupCard);
    for (const Json::Value &owner : reader.readArray("subOwner")) {
        if (!owner.isString()) {
            *error = QStringLiteral("room: \"subOwner\" holds %1, not a text")
                         .arg(JsonAccess::typeName(owner));
            return false;
        }
        room->subOwners.append(JsonAccess::toTextStrict(owner));
    }
    if (reader.failed())
        *error = QStringLiteral("room: ") + reader.error();
    return !reader.failed();
}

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
    if (!room.isNull() && !room.isObject())
        return failure(QStringLiteral("data: \"room\" is %1, not an object")
                           .arg(JsonAccess::typeName(room)));
    if (reader.failed())
        return failure(QStringLiteral("data: ") + reader.error());
    if (result.code != 0) {
        result.ok = true;
        return result;
    }

    QString error;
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
    if (!room.isNull() && !readRoom(room, account, &result.room, &error))
        return failure(error);
    result.ok = true;
    return result;
}

ContactSearchReader::Result ContactSearchReader::read(const QByteArray &body,
                                                     const Account &account)
{
    Json::Value root;
    QString error;
    if (!JsonAccess::parse(body, &root, &error))
        return failure(QStringLiteral("not JSON: ") + error);
    return read(root, account);
}
