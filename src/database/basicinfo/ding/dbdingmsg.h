#pragma once

#include "records/urgent/creatermsgcount.h"
#include "records/urgent/dingmsgdata.h"

#include <QList>
#include <QString>

// The DING messages of "basicInfo.db": `dingmsginfo` (one row per message)
// and `dingsmsgfileoinfo` (the local paths of their attachments). Writers
// run on the calling thread's pooled connection, readers on
// DB::getBasicInfoDB. Every value is bound; search keywords match literally.
class DBDingMsg
{
public:
    // Fails on a stored `sessionId` (logged; the stored row stays).
    static void saveDingMsg(const DingMsgData &data);
    static void updateDingMsg(const DingMsgData &data);
    static void updateReplyCountSeq(qlonglong nMaxSeq, const QString &strSessionId);
    static void updateReadSeq(qlonglong nReadSeq, const QString &strSessionId);
    // `isMyAckFlag` 1 once the signed-in user is no longer an item of the
    // unacknowledged list (0 without a signed-in user).
    static void updateConfirm(const QString &unAckJidList, const QString &ackJidList,
                              const QString &strSessionId);
    // `isAtMyFlag` 0 when read, 1 when not.
    static void updateAtReply(bool bReaded, const QString &strSessionId);
    static void updateRplyed(bool bReplyed, const QString &strSessionId);
    static void updateCategory(bool bCategory, const QString &strSessionId);

    static bool saveFileInfo(const QString &strFileId, const QString &strFilePath);
    static bool deleteFileInfo(const QString &strFileId);
    static QString getFilePath(const QString &strFileId);

    // A default record (empty `sessionId`) when there is no such message.
    static DingMsgData getDingMsg(QString strSessionId);
    static QList<DingMsgData> getAllDingMsg();
    // Kinds 0 to 7 (see the filter table in the source); kinds 0 to 6 with a
    // last time list only messages whose `time` sorts below it. Another kind
    // appends nothing. Always true.
    static bool getDingMsgList(int nKind, const QString &strLastTime, int nLimit,
                               QList<DingMsgData> &list);
    static bool getDingMsgListByCreater(int nPage, int nPageSize, const QString &strCreaterJid,
                                        QList<DingMsgData> &list);
    // Messages whose text contains the keyword, and the senders with a
    // contact row matching it (with their message counts).
    static bool searchDingMsg(int nPage, int nPageSize, const QString &strKeyword,
                              QList<DingMsgData> &list, QList<CreaterMsgCount> &createrList);
    // For kinds 0, 1, 2 and 7; false for the others without a query.
    static bool hasUnreadDingMsg(int nKind);
    static int getUnAckDingMsgCount();
    static bool getAckUserLists(QString &strAckList, QString &strUnAckList,
                                const QString &strSessionId);
};
