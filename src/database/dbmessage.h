#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct DBMessageSave;

// The chat messages of "localDataNew.db": one table per chat, made on first
// use, beside the older base table msgrecord. The writers below run on the
// message worker's thread through that thread's pooled connection; the base
// table names a chat by the pair form (the user's full JID followed by the
// chat's). Every value is bound; a chat id is only ever a quoted identifier.
class DBMessage
{
public:
    // "msgrecord_" + chat id, in double quotes when it holds "-".
    static QString getMessageTableName(const QString &chatId);
    // Makes sure the table (as getMessageTableName made it) exists, with its
    // three indexes when it is new; a known table runs no statement. False
    // only when the CREATE TABLE fails.
    static bool createMessageTableByChatUid(QString tableName, QSqlDatabase db);

    // Stores each record in its chat's table, in order, skipping messages
    // already stored (same messageid); more than one record in one
    // transaction. A record that cannot be stored is logged and skipped.
    static void saveMessage(const QList<DBMessageSave> &saveList);

    static void burnMessage(const QString &myjid, const QString &friendjid,
                            const QString &strMessageId);
    static void burnMessageBySequence(const QString &myjid, const QString &friendjid,
                                      const QString &strMessageSequence);
    static void burnMessagesBySequence(const QString &myjid, const QString &friendjid,
                                       qint64 nStartSequence, qint64 nEndSequence);
    static void updateMessageReadedBySequence(const QString &strMyId, const QString &strChatId,
                                              const QString &strSequence);
    // Burnt and locally deleted rows (readed 3) stay as they are.
    static void updateMessagesReaded(const QString &strMyId, const QString &strChatId,
                                     qint64 nStartSequence, qint64 nEndSequence);
    static void updateMessageStatus(const QString &myjid, const QString &friendjid,
                                    const QString &strMessageSequence,
                                    const QString &strMessageStatus);
    static void updateMessagesStatus(const QString &myjid, const QString &friendjid,
                                     qint64 nStartSequence, qint64 nEndSequence,
                                     const QString &strMessageStatus);
    // strTimeStamp "yyyy-MM-dd hh:mm:ss.zzz" becomes ztime, and time without
    // milliseconds ("" when it does not parse).
    static void updateMessageSendSuccess(const QString &myjid, const QString &friendjid,
                                         const QString &strMesageId, const QString &strSequence,
                                         const QString &strTimeStamp);
    static void updateMessageSequenceByMessageId(const QString &strMyId, const QString &strChatId,
                                                 const QString &strMessageId,
                                                 const QString &strSequence);
    static void updateMessageContent(const QString &myjid, const QString &friendjid,
                                     const QString &strMessageId, const QString &strMsgContent);
    static void recallMessageBySequence(const QString &myjid, const QString &friendjid,
                                        qint64 nMessageSequence, const QString &strRecallContent,
                                        const QString &strContent);
    static void recallMessageBySequenceTrue(const QString &myjid, const QString &friendjid,
                                            qint64 nMessageSequence);
    static void updateMucMessageAtReadCount(const QString &myjid, const QString &friendjid,
                                            qint64 nMessageSequence, int nReadCount);
    static void updateServiceDataJsonString(const QString &myjid, const QString &friendjid,
                                            qint64 nMessageSequence, const QString &strJson);
    // These four report whether their statement ran.
    static bool updateValidateMessageStatus(const QString &myjid, const QString &friendjid,
                                            qint64 nMessageSequence, const QString &strStatus,
                                            const QString &strAuditName);
    static bool updateAddFriendMessageStatus(const QString &myjid, const QString &friendjid,
                                             const QString &strRequestId,
                                             const QString &strStatus);
    static bool updateAuthApplyMsgStatus(const QString &strChatId, const QString &strRequestId,
                                         const QString &strStatus);
    static bool updateISrvApplyStatus(const QString &friendjid, const QString &strRequestId,
                                      const QString &strStatus);
    // Rewrites the extension columns of a picture/video (3) or file (4)
    // message; other types are left alone.
    static void updataVideoMessage(const DBMessageSave &messgedata);
    // A file's local path (transmit) or its receive state "4", "0" or "6"
    // in extension3; false when no statement ran or it failed.
    static bool updateFileMsgRecevieStatus(const QString &strChatId, const QString &strMsgID,
                                           bool bIsRecevie, const QString &strLocalFilePath,
                                           bool bIsTransmit, bool bIsSenderCaceled);
    static void updateCloudFileMessageStatus(const QString &notice, const QString &myjid,
                                             const QString &friendjid, qint64 nMessageSequence);

    // Local delete marks (readed 3), in msgrecord and the chat's table.
    static void delMessageByFrdAndId(const QString &strMyJid, const QString &strFrdJid,
                                     const QStringList &listId);
    // Selection 0: the whole chat; 1 to 3: from midnight seven days, one or
    // three months ago up to tomorrow; 4: time from starttime to endtime.
    // Any other selection marks nothing, logs and gives false.
    static bool delMessageByFriend(const QString &myjid, const QString &friendjid,
                                   int m_selection, const QString &starttime = QString(),
                                   const QString &endtime = QString());
    static bool delMessageByGroup(const QString &myjid, const QStringList &friendList);

    // Physical deletes, in msgrecord and the chat's table.
    static void deleteLocalMessageByDbIds(const QString &myjid, const QString &friendjid,
                                          const QStringList &listDbId);
    static void deleteLocalMessages(const QString &myjid, const QString &friendjid,
                                    qint64 nStartSequence, qint64 nEndSequence);

    // Start of the period a selection names, "yyyy-MM-dd hh:mm:ss.zzz" at
    // midnight: 1 seven days, 2 one month, 3 three months back from now
    // (DisplayClock); "" for any other selection.
    static QString getStartTimeBySelection(int m_selection);
};
