// The basic-information worker's slots that do more than call one store
// operation: the queries, which answer with a result signal, the self-test and
// the emoticon version. Each holds the worker's lock over its reads and over
// the emission, which a directly connected handler may take again.
#include "workers/basicinfodboperatethread.h"
#include "basicinfo/contacts/dbgroup.h"
#include "basicinfo/contacts/dblatestfriend.h"
#include "basicinfo/contacts/dbmuc.h"
#include "basicinfo/dbcloudimg.h"
#include "core/db.h"

#include <QMutexLocker>

void BasicInfoDBOperateThread::slot_getGroupVersionInfo(const QString &strMyJid)
{
    QMutexLocker locker(&m_mutex);
    const QList<GroupData> innerGroups = DBGroup::getGroupList();
    const QList<GroupData> outsideGroups = DBGroup::getOutsideFriendGroupList();
    // The readers answer "-1" without a row; a text that is not a number is 0.
    const int innerVersion = DBGroup::getGroupFriendVersion(strMyJid).toInt();
    const int outsideVersion = DBGroup::getOutsideGroupFriendVersion(strMyJid).toInt();
    emit signal_getGroupVersionInfoResult(innerGroups, outsideGroups, innerVersion,
                                          outsideVersion);
}

void BasicInfoDBOperateThread::slot_searchLatestFriend(const QString &strText)
{
    QMutexLocker locker(&m_mutex);
    emit signal_getLatestFriendDataResult(DBLatestFriend::searchLatestFriend(strText, true));
}

void BasicInfoDBOperateThread::slot_getLatestSessionTime()
{
    QMutexLocker locker(&m_mutex);
    emit signal_getSessionTimeResult(DBLatestFriend::getLatestSessionTime(true));
}

void BasicInfoDBOperateThread::slot_getUnCloseSessionData(const QStringList &listNoMetion)
{
    QMutexLocker locker(&m_mutex);
    const QList<DBFriendData> normal = DBLatestFriend::getNormalUnCloseSessionList(listNoMetion);
    const QList<DBFriendData> noMention = DBLatestFriend::getNoMetionSessionList(listNoMetion);
    const QList<DBFriendData> folded = DBLatestFriend::getInFoldServerSessionList();
    emit signal_getUnCloseSessionDataResult(normal, noMention, folded);
}

void BasicInfoDBOperateThread::slot_searchLocalMucDataByMember(const QString &strText)
{
    QMutexLocker locker(&m_mutex);
    emit signal_searchLocalMucDataByMemberResult(
        strText, DBMuc::searchLocalMucDataByMember(strText, true));
}

void BasicInfoDBOperateThread::slot_getAllMyLocalMucData(bool bSort)
{
    QMutexLocker locker(&m_mutex);
    const QList<MucData> rooms = DBMuc::getAllMyLocalMucData(true, bSort);
    if (bSort)
        emit signal_getAllMyLocalMucDataOrderSortResult(rooms);
    else
        emit signal_getAllMyLocalMucDataResult(rooms);
}

void BasicInfoDBOperateThread::slot_getRoomMemberByJid(const QString &roomJid)
{
    QMutexLocker locker(&m_mutex);
    emit signal_getLocalRoomMembersDataResult(roomJid, DBMuc::getRoomMemberByJid(roomJid, true));
}

void BasicInfoDBOperateThread::slot_checkMessageDB()
{
    QMutexLocker locker(&m_mutex);
    emit signal_checkMessageDBResult(DB::checkBasicInfoDB());
}

void BasicInfoDBOperateThread::slot_updateEmoVersion(int nType, const QString &strVersion)
{
    QMutexLocker locker(&m_mutex);
    if (nType == 0)
        DBCloudImg::updateCloudImgVersion(strVersion);
    else
        DBCloudImg::updatePromotionImgVersion(strVersion);
}
