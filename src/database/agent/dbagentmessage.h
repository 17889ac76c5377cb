#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

struct DBMessageSave;

// "agentDataNew.db", the customer-service desk of a user who works as an
// agent: opening (creating it when missing), its schema pass, the known agent
// tables, its schema scans and closing; the agent's messages, one table per
// chat beside the shared table agentMessage, and its file-state tables.
// Readers and writers share the main connection on the thread that opened
// it; any other thread gets its own pooled connection to the same file. The
// agent worker is made by the application context on first use; opening
// another file and closing delete it once it has drained.
//
// A chat's table is named by getMessageTableName(); statements use that name
// without its double quotes as a quoted identifier, so any chat id makes a
// table of its own. Every value is bound.
class DBAgentMessage
{
public:
    // Opens the file of `dirName` under `rootDir` (the users' root when
    // empty). The same file already open is left alone (no schema step); the
    // path is recorded in the settings record once its file is open.
    static void openAgentDB(const QString &dirName, const QString &rootDir);
    static void closeAgentDB();

    static void createTables();
    static void createLatestFriendTable();
    static void createUncloseSessionTable();
    static void createAgentMessageTable();
    static void createFileReceiveStatusTable();
    static void createFileStatusLocalInfoTable();
    static void createVideoInfoTable();
    static void createFileDisplayInfoTable();

    static void loadTableSql();
    static bool isTableExist(const QString &tableName);
    static bool isColumnExist(const QString &tableName, const QString &columnName);
    static bool isIndexExist(const QString &tableName, const QString &indexSuffix);

    // Table present, from the known agent tables when they have the name
    // (bare or in double quotes); a table found in the file is remembered.
    static bool isMessageTableExist(const QString &tableName);
    static void addMessageTable(const QString &tableName);

    // Invalid while the file is closed.
    static QSqlDatabase getAgentDB();
    static QSqlDatabase getAgentReadDB();

    // "agentMessage_" + chat id, in double quotes when it holds "-".
    static QString getMessageTableName(const QString &chatId);
    // Makes sure the table exists (with its three indexes when new) and has
    // the picSubDir and bIsSecurity columns.
    static void createMessageTableByChatUid(const QString &tableName, QSqlDatabase db);
    // Stores each record in the table of its own chat (unique_jid); each
    // chat's table is made or upgraded once, before the batch's transaction
    // (more than one record). A record that cannot be stored (its id already
    // stored, no file open) is logged and skipped.
    static void saveMessage(const QString &myjid, const QList<DBMessageSave> &saveList);

    // The updates touch the chat's own table only; without one they fail.
    // Rows marked deleted (readed 3) stay so.
    static void updateMessageReadedBySequence(const QString &strMyId, const QString &strChatId,
                                              const QString &strSequence);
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
    static void updateMessageContent(const QString &strChatid, const QString &strMessageId,
                                     const QString &strMsgContent);
    // Picture/video (3) and file (4) messages only; false for any other type,
    // with nothing run.
    static bool updataVideoMessage(const DBMessageSave &messgedata);
    // extension3 "4" (received) or "6", and the local path in extension1
    // when given; a transmit sets only the path. False when nothing ran.
    static bool updateFileMsgRecevieStatus(const QString &strChatId, const QString &strMsgID,
                                           bool bIsRecevie, const QString &strLocalFilePath,
                                           bool bIsTransmit);
    static bool updateCloudFileMessageStatus(const QString &notice, const QString &myjid,
                                             const QString &strUniqueJid,
                                             qint64 nMessageSequence);
    // Type 41 and status "recall"; the texts are not stored.
    static void recallMessageBySequence(const QString &myjid, const QString &friendjid,
                                        qint64 nMessageSequence, const QString &strRecallContent,
                                        const QString &strContent);

    // Readers, on the caller's thread. The shared table's rows of a chat
    // carry the pair form (the user's full JID, then the chat's).
    static bool isMessageExistByMessageId(const QString &chatId, const QString &messageId,
                                          const QString &messageFlag, bool onlyReadOrRemoved);
    static QString getLastMessageZtime(const QString &userId, const QString &chatId);
    // The chat table's sequence ids in the range (both ends), else the
    // shared table's of the pair.
    static QStringList getSequencesBetween(const QString &userId, const QString &chatId,
                                           qint64 start, qint64 end);
    static DBMessageSave getMessageByVideoRotate(const QString &chatId, const QString &value);
    // The chat table's row, else the shared table's row of the signed-in
    // user's pair with that message id.
    static DBMessageSave getMessageByMessageId(const QString &chatId, const QString &messageId);
    static DBMessageSave getMessageBySequence(const QString &userId, const QString &chatId,
                                              qint64 sequence);
    // Both tables' rows of the chat in the range, by sequence.
    static QVector<DBMessageSave> getMessagesBySequenceRange(const QString &userId,
                                                             const QString &chatId, qint64 start,
                                                             qint64 end);
    // 0 unknown, 1 unread, 2 read, 3 deleted; the chat table only.
    static int getReadStateBySequence(const QString &userId, const QString &chatId,
                                      const QString &sequence);
    // [sender, senderJid], or empty; the chat table only.
    static QStringList getSenderBySequence(const QString &userId, const QString &chatId,
                                           qint64 sequence);

    // The file-state tables of the agent file (its videoinfo keeps no
    // duration).
    static bool SaveFileDisplayStatusInfo(const QString &strMsgID, const QString &strStatus);
    static bool UpdateFileDisplayStatusInfo(const QString &msgId, const QString &status);
    static QString getFileDisplayStatusInfo(const QString &msgId);
    static bool isFileDisplayStatusInfoExist(const QString &msgId);
    static bool SaveFileStatus(const QString &strFileID, int iStatusIndex, int iStatus);
    static bool UpdateFileStatus(const QString &fileId, int statusIndex, int status);
    static int getFileStatus(const QString &fileId, int statusIndex);
    static bool isFileStatusExist(const QString &fileId);
    static bool SaveVideoMessageInfo(const QString &strMsgID, const QString &strVideoUrl,
                                     const QString &strPicUrl, const QString &strVideoName,
                                     const QString &strPicName);
    static bool getVideoMessageUrl(const QString &msgId, QString &videoUrl, QString &picUrl);
    static bool getVideoMessageName(const QString &msgId, QString &videoName, QString &picName);
    static bool saveFileRecevieStatus(const QString &strFileID, const QString &strStatus);
    static bool isFileRecevieStatusExist(const QString &fileId, const QString &status);

private:
    // "(id VARCHAR(20) PRIMARY KEY, ...)": the 25 columns of a message table.
    static const QString kMessageColumns;
};
