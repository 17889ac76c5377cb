#pragma once

#include "records/contacts/mucdata.h"
#include "records/contacts/mucmemberdata.h"
#include "records/contacts/mucmembersignaturedata.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// The group-chat rooms ("mucrecord"), their members ("mucmembers") and the
// room-list version per user ("mucroomidversion") of basicInfo.db. Writers
// run on the calling thread's pooled connection, readers on
// DB::getBasicInfoDB() unless a flag says otherwise.
class DBMuc
{
public:
    // Rooms. A save marks the room as present ('T'); single-column updates
    // of an unknown room change nothing and succeed.
    static bool updateMuc(const QString &jid, const MucData &mucData);
    static bool updateMucClassify(const QString &strRoomJid, MucData::MucClassify classify);
    static bool updateMucHeadImage(const QString &strRoomJid, const QString &strHeadPath);
    static bool updateMucIsChatDisable(const QString &strRoomJid, bool bChatDisable);
    static void updateMucIsExit(const QString &strRoomJid, const QString &strExist);
    static bool updateMucIsOpenBarCode(const QString &strRoomJid, bool bOpen);
    static bool updateMucIsOpenJoinValidate(const QString &strRoomJid, bool bOpen);
    static bool updateMucIsOpenWaterMark(const QString &strRoomJid, bool bOpen);
    static bool updateMucManager(const QString &strRoomJid, const QString &strManagerJid);
    static bool updateMucNotice(const QString &strRoomJid, const QString &strSubject,
                                const QString &strContent);
    static void updateMucVersion(const QString &strRoomJid, const QString &strVersion);
    static bool updateRoomNumberEnableSearch(const QString &strRoomId, bool bSearchEnable);
    static bool updateRoomOwnerAtAll(const QString &strRoomId, bool bOpen);
    static bool updateRoomRemarks(const QString &strRoomJid, const QString &strRoomRemarks,
                                  const QString &strRoomRemarksPY);
    static bool updateSubOwners(const QString &strRoomJid, const QStringList &subOwnerList);
    static void updateLargRoomType(const QString &strRoomId, int nRoomType, int nMaxUsers);
    // Updates the user's row whenever it exists, else inserts one.
    static void saveRoomIdVersion(const QString &myJid, const QString &version);
    // "0" without a row.
    static QString getRoomIdVersion(const QString &myJid);

    // Members: one row per (room, member); batches run in one transaction.
    static void saveMucMember(const QString &roomJid, const QList<MucMemberData> &dataList);
    static void updateMuSignature(const QString &strRoomJid, const QString &strFriendJid,
                                  const QString &strMucSign, const QString &strMucSignPY);
    static void updateMuSignatureList(
        const QString &roomJid, const QMap<QString, MucMemberSignatureData> &updateSignatureMap);
    // Removes the member rows only; the room row stays.
    static void deleteMuc(const QString &roomJid);
    static void deleteMucMember(const QString &roomJid, const QString &memberJid);
    static void batchDeleteMucMember(const QString &roomJid, const QStringList &listMemberJid);
    static QMap<QString, MucMemberData> getRoomMemberByJid(const QString &roomJid,
                                                           bool useThreadConnection);
    // Members whose names, numbers or room signature contain `text`
    // literally.
    static QMap<QString, MucMemberData> searchRoomMember(const QString &roomJid,
                                                         const QString &text);
    static QStringList getRoomMemberJids(const QString &roomJid);
    static QString getMuSignature(const QString &roomJid, const QString &memberJid);
    static int getOtherMemberCount(const QString &roomJid, const QString &memberJid);
    // A room is known once it has a member row.
    static bool isExistRoom(const QString &roomJid);
    static bool isExistMember(const QString &roomJid, const QString &memberJid);

    // Room readers: the user's rooms are those marked 'T' twice.
    static QList<MucData> getAllMyLocalMucData(bool useThreadConnection, bool sortByNamePY);
    // Rooms with an employee member whose names contain `text`; the
    // member's nickname in roomText1.
    static QList<MucData> searchLocalMucDataByMember(const QString &text,
                                                     bool useThreadConnection);
    static QList<MucData> searchLocalMucData(const QString &text);
    // An empty roomJid when the room is not stored or has been left.
    static MucData getMucDataByRoomJid(const QString &roomJid);
    static QMap<QString, MucData> getMucDataByRoomJids(const QStringList &roomJids);
    static QMap<QString, MucData> getExitMucDataMap(const QString &jid);
    static QStringList getExitRoomJidList(const QString &jid);
    static bool isExitedRoom(const QString &roomJid);
    // "-1" without a row.
    static QString getMucVersion(const QString &roomJid);
    static QStringList getSubOwners(const QString &roomJid);
};
