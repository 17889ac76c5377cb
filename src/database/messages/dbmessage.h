#pragma once

#include <QList>
#include <QMultiMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct DBMessageSave;
struct MsgRecordRow;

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
    // transaction. A record refused for itself (a constraint) is logged and
    // skipped; any other failure fails the batch whole (DBBatch).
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

    // Readers. A chat's messages lie in its own table and, for older ones,
    // in msgrecord under the pair form; deleted rows (readed 3) are left out
    // unless said. Every value is bound; a table name a caller passes may be
    // in the double quotes getMessageTableName adds. They read through
    // DBMsgRecord::getDB: the main connection on its own thread, a pooled
    // connection of the calling thread anywhere else.

    // Whether a not-deleted message of the chat lies after (later) or before
    // the ztime; nType 1 pictures and files, 2 type-0 rows with extension1.
    static bool bExistPreOrNextMessage(const QString &strMyJid, const QString &strFriendJid,
                                       const QString &strZtime, bool later, int nType);
    // The chat's messages, msgrecord's first, then its table's, each in row
    // order: 1000 from `offset`, or all.
    static QList<DBMessageSave> getChatMessagesByPage(const QString &strMyJid,
                                                      const QString &strFriendJid, qint64 offset,
                                                      bool all);
    // A history page keyed by ztime (equal keys: the later-read first). The
    // anchor is strStartMessageTime, or nStartSequence when that is empty.
    // After the anchor, msgrecord first, then the chat's table.
    static QMultiMap<QString, DBMessageSave>
    getEarliestMessageByJid(const QString &strTableName, const QString &strMyJid,
                            const QString &strFriendJid, qint64 nStartSequence, int nCount,
                            const QString &strStartMessageTime, int nMsgType);
    // Before the anchor (bSearchForward, the sequence anchor included) or
    // after it; the chat's table first, then msgrecord.
    static QMultiMap<QString, DBMessageSave>
    getLastMessageByJid(const QString &strTableName, const QString &strMyJid,
                        const QString &strFriendJid, qint64 nStartSequence, int nCount,
                        const QString &strStartMessageTime, int nMsgType, bool bSearchForward);

    // The chat tables of the file in creation order, a name holding "-" in
    // double quotes.
    static QStringList getAllMessageTableNames(const QSqlDatabase &db);
    static QStringList getAllMessageChatIds();
    // Every stored message once: msgrecord, then the chat tables in creation
    // order, each in row order; 1000 from `offset`, or all.
    static QList<DBMessageSave> getAllMessagesByPage(int offset, bool all);
    static QList<DBMessageSave> getMessagesOfChats(const QString &strMyJid,
                                                   const QStringList &chatIds);
    // msgrecord first, then the chat tables; the last table that has the id
    // wins.
    static DBMessageSave getMessageById(const QString &strId);

    // Keyword search: the sender equal to the keyword, or true_content or
    // extension1 containing it literally; a selection 1 to 3 limits the time
    // (getStartTimeBySelection up to tomorrow). Results in time order, among
    // equal times the later-read first.
    static QList<DBMessageSave> searchAllMessages(const QString &strKeyWord, int m_selection);
    static QList<DBMessageSave> searchMessagesByRange(const QString &strRange,
                                                      const QString &strKeyWord, int m_selection);
    static QList<DBMessageSave> searchChatMessages(const QString &strMyJid,
                                                   const QString &strFriendJid,
                                                   const QString &strKeyWord, int m_selection);
    static QList<DBMessageSave> searchMessagesOfChats(const QString &strMyJid,
                                                      const QStringList &chatIds,
                                                      const QString &strKeyWord,
                                                      int m_selection);

    // Lookups by key: the chat's table first, then msgrecord; deleted rows
    // count. By message id and videoRotate msgrecord is searched for every
    // chat.
    static DBMessageSave getMessageByMessageId(const QString &strFriendJid,
                                               const QString &strMessageId);
    static DBMessageSave getMessageByVideoRotate(const QString &strFriendJid,
                                                 const QString &strVideoRotate);
    static DBMessageSave getMessageByExtension2(const QString &strMyJid,
                                                const QString &strFriendJid,
                                                const QString &strExtension2);
    static DBMessageSave getMessageBySequence(const QString &strMyJid,
                                              const QString &strFriendJid, qint64 nSequence);
    static QString getAtListBySequence(const QString &strMyJid, const QString &strFriendJid,
                                       const QString &strSequence);
    static QString getMessageIdBySequence(const QString &strMyJid, const QString &strFriendJid,
                                          const QString &strSequence);
    static QString getExtension3BySequence(const QString &strMyJid, const QString &strFriendJid,
                                           qint64 nSequence);
    static bool isBurnMessageBySequence(const QString &strMyJid, const QString &strFriendJid,
                                        const QString &strSequence);
    // sender and senderJid; with an existing chat table msgrecord is not asked.
    static QStringList getSenderBySequence(const QString &strMyJid, const QString &strFriendJid,
                                           qint64 nSequence);
    // The chat's table only: 0 nothing, 1 unread, 2 read, 3 deleted.
    static int getReadStateBySequence(const QString &strFriendJid, const QString &strSequence);
    // The chat's table only; bReadedOnly counts read or deleted messages.
    static bool isMessageExistByMessageId(const QString &strFriendJid,
                                          const QString &strMessageId, bool bReadedOnly);
    // The table has a column of exactly that name.
    static bool isColumnExist(const QString &strTableName, const QString &strColumnName);

    // Time neighbours and the calendar of one chat. An existing chat table
    // answers alone where said; otherwise msgrecord answers.
    static MsgRecordRow getLastMessageRecord(const QString &strMyJid, const QString &strFriendJid);
    // A sequence text that is not a decimal number finds nothing.
    static MsgRecordRow getPreviousMessageRecordBySequence(const QString &strMyJid,
                                                           const QString &strFriendJid,
                                                           const QString &strSequence);
    static MsgRecordRow getPreviousMessageRecordByZtime(const QString &strMyJid,
                                                        const QString &strFriendJid,
                                                        const QString &strZtime);
    static QString getNextMessageZtime(const QString &strMyJid, const QString &strFriendJid,
                                       const QString &strZtime);
    static QString getLastMessageZtime(const QString &strMyJid, const QString &strFriendJid);
    // msgrecord's first message of the day, else the chat table's.
    static DBMessageSave getFirstMessageOfDay(const QString &strMyJid,
                                              const QString &strFriendJid,
                                              const QString &strDay);
    // The days of "yyyy-MM" with messages, the chat table's then msgrecord's
    // (a day in both is listed twice).
    static QStringList getMessageDaysOfMonth(const QString &strMyJid, const QString &strFriendJid,
                                             const QString &strMonth, int nMsgType);
    static QStringList getSequencesBetween(const QString &strMyJid, const QString &strFriendJid,
                                           qint64 nFirstSequence, qint64 nLastSequence);
};
