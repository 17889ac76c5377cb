/*
 * Sets up rooms and compares them in two ways. Equality looks at the JID alone, while sameRoomInfo
 * compares displayed details, so two records of one room can be equal and still differ in content.
 */
#include "records/contacts/mucdata.h"

MucData::MucData()
    : version(QStringLiteral("-1"))
    , headImage(QStringLiteral("Resources/images/CommonCtrls/keim_muchead_max.png"))
{ }

// Delegates first, so a room made from a JID also gets version "-1" and the default picture.
MucData::MucData(const QString &roomJid)
    : MucData()
{
    this->roomJid = roomJid;
}

MucData::MucData(const MucData &other) = default;
MucData &MucData::operator=(const MucData &other) = default;
MucData::~MucData() = default;

bool MucData::operator==(const MucData &other) const
{
    return roomJid == other.roomJid;
}

void MucData::setHeadImage(const QString &image)
{
    headImage = image;
}

namespace {

// Returns a reference into the room, valid only while that room lives and its JIDs are unchanged.
const QString &effectiveManager(const MucData &room)
{
    return room.managerJid.isEmpty() ? room.ownerJid : room.managerJid;
}

} // namespace

bool sameRoomInfo(const MucData &a, const MucData &b)
{
    // With owner "a" in both rooms, an empty manager and manager "a" compare equal.
    return a.roomName == b.roomName && effectiveManager(a) == effectiveManager(b)
        && a.classify == b.classify && a.memberCount == b.memberCount && a.headImage == b.headImage
        && a.createTime == b.createTime && a.ownerJid == b.ownerJid && a.noticeId == b.noticeId
        && a.isOpenBarCode == b.isOpenBarCode && a.isOpenJoinValidate == b.isOpenJoinValidate
        && a.isAutoRelease == b.isAutoRelease && a.isOpenWaterMark == b.isOpenWaterMark
        && a.isInnerMuc == b.isInnerMuc && a.maxUsers == b.maxUsers
        && a.isChatDisable == b.isChatDisable && a.subOwners == b.subOwners
        && a.isnumsearchable == b.isnumsearchable && a.roomnumber == b.roomnumber
        && a.isOwnerAtAll == b.isOwnerAtAll && a.largeRoomType == b.largeRoomType
        && a.roomRemarks == b.roomRemarks;
}
