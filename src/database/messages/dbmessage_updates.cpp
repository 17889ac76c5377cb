/*
 * Changes, marks or deletes rows of messages that are already stored. A chat's rows lie in its own
 * table, whose name is derived from the chat id, while the shared msgrecord table keys its rows by
 * both ids joined. Edits of a single message go to the chat table, but cloud file notices,
 * deletion marks and physical deletes address both tables. Burning and marking as deleted keep the
 * row and set readed to 3, the value the message search filters out; only the two deleteLocal
 * methods remove rows.
 */
#include "messages/dbmessage.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/dbbatch.h"
#include "core/dbsql.h"
#include "core/displayclock.h"
#include "log/clogmanger.h"
#include "messages/dbmsgrecord.h"
#include "records/messages/dbmessagesave.h"

#include <QDateTime>

// Changes to stored messages. Each runs on the writer connection of the
// calling (worker) thread; a chat whose table was never made fails its
// chat-table statement quietly, and the base-table statement still runs.

namespace {

// A null QString would be bound as SQL NULL, and a test such as messageid = NULL is true for no
// row. Going through nonNull keeps both stored values and WHERE keys ordinary text.
QVariant boundText(const QString &value)
{
    return DBSql::nonNull(value);
}

// Sequence numbers are bound as their decimal text.
QVariant boundSequence(qint64 value)
{
    return QString::number(value);
}

// The bare name of a chat's table, for DBSql::quoteIdentifier.
QString messageChatTable(const QString &chatId)
{
    return AppContext::bareTableName(DBMessage::getMessageTableName(chatId));
}

// How msgrecord names a chat.
QString messagePairId(const QString &myjid, const QString &chatId)
{
    // The own id comes first and the chat id second, with nothing between them. The order is part
    // of the key: with the two swapped, the text differs and a WHERE on unique_jid no longer finds
    // this chat's rows.
    return CommonFun::toFullJid(myjid) + CommonFun::toFullJid(chatId);
}

// Methods that change both tables take this connection once and run all their statements on it.
QSqlDatabase messageWriter()
{
    return DBMsgRecord::getThreadDB();
}

} // namespace

// The row stays in the chat table with its content; readed 3 hides it from the search and
// msgStatus "burn" tells it apart from a row that was merely marked as deleted. The own id is not
// needed because the chat id alone names the table.
void DBMessage::burnMessage(const QString &, const QString &friendjid,
                            const QString &strMessageId)
{
    DBSql::run(messageWriter(),
               QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(messageChatTable(friendjid))
                   + QStringLiteral(" SET readed = ?, msgStatus = ? WHERE messageid = ?"),
               { QStringLiteral("3"), QStringLiteral("burn"), boundText(strMessageId) });
}

// Same marks as burnMessage, but the row is found by its sequence number, which arrives as text
// and is bound as given.
void DBMessage::burnMessageBySequence(const QString &, const QString &friendjid,
                                      const QString &strMessageSequence)
{
    DBSql::run(messageWriter(),
               QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(messageChatTable(friendjid))
                   + QStringLiteral(" SET readed = ?, msgStatus = ? WHERE sequenceId = ?"),
               { QStringLiteral("3"), QStringLiteral("burn"), boundText(strMessageSequence) });
}

// Both ends belong to the range: 10 to 12 burns 10, 11 and 12. A start above the end matches
// nothing, and equal ends burn a single sequence number.
void DBMessage::burnMessagesBySequence(const QString &, const QString &friendjid,
                                       qint64 nStartSequence, qint64 nEndSequence)
{
    DBSql::run(messageWriter(),
               QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(messageChatTable(friendjid))
                   + QStringLiteral(
                       " SET readed = ?, msgStatus = ? WHERE sequenceId >= ? and sequenceId <= ?"),
               { QStringLiteral("3"), QStringLiteral("burn"), boundSequence(nStartSequence),
                 boundSequence(nEndSequence) });
}

// Sets readed to 1 for one sequence number. The caller gets no answer; a failed statement shows up
// only in the log.
void DBMessage::updateMessageReadedBySequence(const QString &, const QString &strChatId,
                                              const QString &strSequence)
{
    const DBSql::Result result
        = DBSql::run(messageWriter(),
                     QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(messageChatTable(strChatId))
                         + QStringLiteral(" SET readed = ? WHERE sequenceId = ?"),
                     { 1, boundText(strSequence) });
    if (!result.ok)
        IMLOG_ERROR << QStringLiteral("DBMessage::updateMessageReadedBySequence(),ERROR:"
                                      "更新消息为已读失败2.strSequence=")
                + strSequence;
}

// Marks an inclusive range as read but leaves rows at 3 alone, since setting them to 1 would bring
// burned or deleted messages back into the search. With 5 to 8 and row 6 at 3, rows 5, 7 and 8
// become 1 and row 6 keeps its 3.
void DBMessage::updateMessagesReaded(const QString &, const QString &strChatId,
                                     qint64 nStartSequence, qint64 nEndSequence)
{
    const DBSql::Result result = DBSql::run(
        messageWriter(),
        QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(messageChatTable(strChatId))
            + QStringLiteral(
                " SET readed = ? WHERE sequenceId >= ? AND sequenceId <= ? AND readed != 3"),
        { 1, boundSequence(nStartSequence), boundSequence(nEndSequence) });
    if (!result.ok)
        IMLOG_ERROR << QStringLiteral("DBMessage::updateMessagesReaded(),ERROR:"
                                      "更新消息为已读失败22.nEndSequence=")
                + QString::number(nEndSequence);
}

// The status text is stored as given, without a check against the values other methods write, such
// as "burn", "receive" or "recall". The statement's result is not reported.
void DBMessage::updateMessageStatus(const QString &, const QString &friendjid,
                                    const QString &strMessageSequence,
                                    const QString &strMessageStatus)
{
    DBSql::run(messageWriter(),
               QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(messageChatTable(friendjid))
                   + QStringLiteral(" SET msgStatus = ? WHERE sequenceId = ?"),
               { boundText(strMessageStatus), boundText(strMessageSequence) });
}

// Gives every row of the inclusive sequence range the same status, replacing whatever each row
// held before, including "burn" and "recall".
void DBMessage::updateMessagesStatus(const QString &, const QString &friendjid,
                                     qint64 nStartSequence, qint64 nEndSequence,
                                     const QString &strMessageStatus)
{
    DBSql::run(messageWriter(),
               QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(messageChatTable(friendjid))
                   + QStringLiteral(" SET msgStatus = ? WHERE sequenceId >= ? and sequenceId <= ?"),
               { boundText(strMessageStatus), boundSequence(nStartSequence), boundSequence(nEndSequence) });
}

// Completes a sent message once its sequence number and time are known. The row has to be found by
// messageid, because sequenceId is itself being set here; after this the methods that look up by
// sequence can reach the row.
void DBMessage::updateMessageSendSuccess(const QString &, const QString &friendjid,
                                         const QString &strMesageId, const QString &strSequence,
                                         const QString &strTimeStamp)
{
    // The expected text carries milliseconds, and parsing it also serves as the check that it is a
    // real date and time.
    const QDateTime stamp
        = QDateTime::fromString(strTimeStamp, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    // The time column holds whole seconds and ztime the full text: "2024-05-01 10:20:30.456" gives
    // time "2024-05-01 10:20:30". A stamp that does not parse stores an empty time, while ztime
    // still receives the text as it came.
    const QString time = stamp.isValid() ? stamp.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                         : QStringLiteral("");
    DBSql::run(messageWriter(),
               QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(messageChatTable(friendjid))
                   + QStringLiteral(
                       " SET msgStatus = ?, sequenceId = ?, time = ?, ztime = ? WHERE messageid = ?"),
               { QStringLiteral("receive"), boundText(strSequence), time, boundText(strTimeStamp),
                 boundText(strMesageId) });
}

// Sets the sequence number alone, leaving status and times as they are, unlike
// updateMessageSendSuccess.
void DBMessage::updateMessageSequenceByMessageId(const QString &, const QString &strChatId,
                                                 const QString &strMessageId,
                                                 const QString &strSequence)
{
    DBSql::run(messageWriter(),
               QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(messageChatTable(strChatId))
                   + QStringLiteral(" SET sequenceId = ? WHERE messageid = ?"),
               { boundText(strSequence), boundText(strMessageId) });
}

// Replaces content only. The keyword search looks in true_content and extension1, so its matches
// do not change with this text.
void DBMessage::updateMessageContent(const QString &, const QString &friendjid,
                                     const QString &strMessageId, const QString &strMsgContent)
{
    DBSql::run(messageWriter(),
               QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(messageChatTable(friendjid))
                   + QStringLiteral(" SET content = ? WHERE messageid = ?"),
               { boundText(strMsgContent), boundText(strMessageId) });
}

// Turns a stored row into a recall notice in place, keeping its id and sequence. The first text
// goes to content and the second to true_content. The type becomes 41, for which the layout's read
// side takes extension1 as typeText16; extension1 itself is not rewritten here and keeps its
// earlier value.
void DBMessage::recallMessageBySequence(const QString &, const QString &friendjid,
                                        qint64 nMessageSequence, const QString &strRecallContent,
                                        const QString &strContent)
{
    DBSql::run(messageWriter(),
               QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(messageChatTable(friendjid))
                   + QStringLiteral(" SET content = ?, true_content = ?, message_type = ?, "
                                    "msgStatus = ? WHERE sequenceId = ?"),
               { boundText(strRecallContent), boundText(strContent), 41, QStringLiteral("recall"),
                 boundSequence(nMessageSequence) });
}

// Blanks true_content and extension1, the two columns in which the search looks for the keyword,
// so the row can afterwards match only through its sender. Type, status and content are left
// alone.
void DBMessage::recallMessageBySequenceTrue(const QString &, const QString &friendjid,
                                            qint64 nMessageSequence)
{
    DBSql::run(messageWriter(),
               QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(messageChatTable(friendjid))
                   + QStringLiteral(" SET true_content = ?, extension1 = ? WHERE sequenceId = ?"),
               { QStringLiteral(""), QStringLiteral(""), boundSequence(nMessageSequence) });
}

// Stores the new total, not an increment, as decimal text in extension2. A count of 0 becomes "0",
// which is not empty, so the chat search's extension2 != '' condition still holds for the row.
void DBMessage::updateMucMessageAtReadCount(const QString &, const QString &friendjid,
                                            qint64 nMessageSequence, int nReadCount)
{
    DBSql::run(messageWriter(),
               QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(messageChatTable(friendjid))
                   + QStringLiteral(" SET extension2 = ? WHERE sequenceId = ?"),
               { QString::number(nReadCount), boundSequence(nMessageSequence) });
}

// Replaces the whole of extension3; nothing is merged with JSON stored earlier.
void DBMessage::updateServiceDataJsonString(const QString &, const QString &friendjid,
                                            qint64 nMessageSequence, const QString &strJson)
{
    DBSql::run(messageWriter(),
               QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(messageChatTable(friendjid))
                   + QStringLiteral(" SET extension3 = ? WHERE sequenceId = ?"),
               { boundText(strJson), boundSequence(nMessageSequence) });
}

// The status goes to extension1 and the auditor's name to extension3 in one statement, so the two
// change together; extension2 is not touched. The answer is the statement's own result, and in SQL
// an UPDATE that matches no row is not an error.
bool DBMessage::updateValidateMessageStatus(const QString &, const QString &friendjid,
                                            qint64 nMessageSequence, const QString &strStatus,
                                            const QString &strAuditName)
{
    return DBSql::run(messageWriter(),
                      QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(messageChatTable(friendjid))
                          + QStringLiteral(
                              " SET extension1 = ?,extension3 = ? WHERE sequenceId = ?"),
                      { boundText(strStatus), boundText(strAuditName), boundSequence(nMessageSequence) })
        .ok;
}

// Forwards to updateAuthApplyMsgStatus, as both kinds of request keep their id and status in the
// same columns; the own id is dropped.
bool DBMessage::updateAddFriendMessageStatus(const QString &, const QString &friendjid,
                                             const QString &strRequestId,
                                             const QString &strStatus)
{
    return updateAuthApplyMsgStatus(friendjid, strRequestId, strStatus);
}

// The request id is looked up in extension2 and the status written to extension1. No sequence or
// message id narrows this, so all rows of the chat that carry the same request id change together.
bool DBMessage::updateAuthApplyMsgStatus(const QString &strChatId, const QString &strRequestId,
                                         const QString &strStatus)
{
    return DBSql::run(messageWriter(),
                      QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(messageChatTable(strChatId))
                          + QStringLiteral(" SET extension1 = ? WHERE extension2 = ?"),
                      { boundText(strStatus), boundText(strRequestId) })
        .ok;
}

// Here the request id sits in videoRotate and the status in msgStatus, unlike
// updateAuthApplyMsgStatus, which uses the extension columns. The two are not interchangeable for
// the same row.
bool DBMessage::updateISrvApplyStatus(const QString &friendjid, const QString &strRequestId,
                                      const QString &strStatus)
{
    return DBSql::run(messageWriter(),
                      QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(messageChatTable(friendjid))
                          + QStringLiteral(" SET msgStatus = ? WHERE videoRotate = ?"),
                      { boundText(strStatus), boundText(strRequestId) })
        .ok;
}

// Rewrites the extension columns from the record, found by messageid in the table of its
// unique_jid, which serves as the chat id here. The member chosen for each column repeats the rows
// for types 3 and 4 in DBMessageLayout's write side, so a change there has to be made here as
// well.
void DBMessage::updataVideoMessage(const DBMessageSave &messgedata)
{
    // Only pictures/videos and files carry these columns; any other type
    // would bind one value short.
    QString extension2;
    if (messgedata.message_type == 3)
        extension2 = messgedata.typeText7;
    else if (messgedata.message_type == 4)
        extension2 = messgedata.typeText4;
    else
        return;
    DBSql::run(messageWriter(),
               QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(messageChatTable(messgedata.unique_jid))
                   + QStringLiteral(" SET extension1 = ?, extension2 = ?, extension3 = ? "
                                    "WHERE messageid = ?"),
               { boundText(messgedata.typeText3), boundText(extension2), boundText(messgedata.typeText5),
                 boundText(messgedata.messageid) });
}

// Records how a file transfer ended and, where known, the local path. extension1 holds the path
// and extension3 the state, matching the layout of file messages. The transmit flag takes a
// separate route that never touches the state.
bool DBMessage::updateFileMsgRecevieStatus(const QString &strChatId, const QString &strMsgID,
                                           bool bIsRecevie, const QString &strLocalFilePath,
                                           bool bIsTransmit, bool bIsSenderCaceled)
{
    const QString table = messageChatTable(strChatId);
    if (bIsTransmit) {
        // Without a path a transmitted file has nothing to store, so the method answers false
        // before running any statement and the old path survives.
        if (strLocalFilePath.isEmpty())
            return false;
        return DBSql::run(messageWriter(),
                          QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(table)
                              + QStringLiteral(" SET extension1 = ? WHERE messageid = ?"),
                          { strLocalFilePath, boundText(strMsgID) })
            .ok;
    }
    // The later test wins: "6" is the start value, a received file makes it "4", and a cancel by
    // the sender makes it "0" even when both flags are set. Swapping the two tests would turn that
    // last case into "4".
    QString state = QStringLiteral("6");
    if (bIsRecevie)
        state = QStringLiteral("4");
    if (bIsSenderCaceled)
        state = QStringLiteral("0");
    // An empty path means that only the state is known, so extension1 is left out of the statement
    // rather than overwritten with empty text.
    if (strLocalFilePath.isEmpty())
        return DBSql::run(messageWriter(),
                          QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(table)
                              + QStringLiteral(" SET extension3 = ? WHERE messageid = ?"),
                          { state, boundText(strMsgID) })
            .ok;
    return DBSql::run(messageWriter(),
                      QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(table)
                          + QStringLiteral(
                              " SET extension3 = ?, extension1 = ? WHERE messageid = ?"),
                      { state, strLocalFilePath, boundText(strMsgID) })
        .ok;
}

// Writes the notice to atlist in both tables. For message type 4 the layout reads that column into
// atlistAlt instead of atlist.
void DBMessage::updateCloudFileMessageStatus(const QString &notice, const QString &myjid,
                                             const QString &friendjid, qint64 nMessageSequence)
{
    const QSqlDatabase db = messageWriter();
    // msgrecord is shared between chats, so the sequence number needs the pair key beside it; in
    // the chat table the number is enough.
    DBSql::run(db,
               QStringLiteral("UPDATE msgrecord SET atlist = ? WHERE unique_jid = ? and "
                              "sequenceId = ?"),
               { boundText(notice), messagePairId(myjid, friendjid), boundSequence(nMessageSequence) });
    DBSql::run(db,
               QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(messageChatTable(friendjid))
                   + QStringLiteral(" SET atlist = ? WHERE sequenceId = ?"),
               { boundText(notice), boundSequence(nMessageSequence) });
}

// Marks the listed rows as deleted in both tables by their id column, not by messageid. The pair
// key keeps the msgrecord statement within this chat.
void DBMessage::delMessageByFrdAndId(const QString &strMyJid, const QString &strFrdJid,
                                     const QStringList &listId)
{
    const QSqlDatabase db = messageWriter();
    const QString pair = messagePairId(strMyJid, strFrdJid);
    const QString table = messageChatTable(strFrdJid);
    // One batch spans the whole list and is committed once after the loop, instead of once for
    // each id.
    DBBatch batch(db, QStringLiteral("DBMessage::delMessageByFrdAndId"));
    for (const QString &id : listId) {
        // Checked before each id, so a batch that is no longer ok ends the loop without trying the
        // remaining ids.
        if (!batch.ok())
            break;
        DBSql::run(db,
                   QStringLiteral("UPDATE msgrecord SET readed = 3 WHERE id = ? AND "
                                  "unique_jid = ?"),
                   { boundText(id), pair });
        DBSql::run(db,
                   QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(table)
                       + QStringLiteral(" SET readed = 3 WHERE id = ? "),
                   { boundText(id) });
    }
    batch.commit();
}

// Marks a chat's messages as deleted, over a period picked by m_selection: 0 takes them all, 1 to
// 3 run from getStartTimeBySelection's start, and 4 uses the caller's own two times. The answer
// reflects the chat table alone; the msgrecord result is not looked at.
bool DBMessage::delMessageByFriend(const QString &myjid, const QString &friendjid,
                                   int m_selection, const QString &starttime,
                                   const QString &endtime)
{
    // Rejected before any statement runs, so an unknown value such as 5 changes nothing.
    if (m_selection < 0 || m_selection > 4) {
        IMLOG_ERROR << QStringLiteral("DBMessage::delMessageByFriend(),ERROR:unknown "
                                      "m_selection=")
                + QString::number(m_selection);
        return false;
    }
    const QSqlDatabase db = messageWriter();
    const QString table = messageChatTable(friendjid);
    const QString pair = messagePairId(myjid, friendjid);
    if (m_selection == 0) {
        DBSql::run(db, QStringLiteral("UPDATE msgrecord SET readed = 3 WHERE unique_jid = ?"),
                   { pair });
        // Inside the chat table unique_jid is compared with the chat id alone, not with the joined
        // pair that msgrecord uses.
        return DBSql::run(db,
                          QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(table)
                              + QStringLiteral(" SET readed = 3 WHERE unique_jid = ?"),
                          { boundText(friendjid) })
            .ok;
    }
    QVariant from = boundText(starttime);
    QVariant to = boundText(endtime);
    // Selections 1 to 3 ignore the caller's times. The end lies a day ahead of the display clock:
    // at 2024-05-10 09:00:00 it is 2024-05-11 09:00:00, so rows stamped slightly in the future are
    // still covered. The year-first format makes text order equal time order, which BETWEEN relies
    // on.
    if (m_selection != 4) {
        from = getStartTimeBySelection(m_selection);
        to = DisplayClock::now().addDays(1).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    DBSql::run(db,
               QStringLiteral("UPDATE msgrecord SET readed = 3 WHERE unique_jid = ? AND time "
                              "BETWEEN ? AND ?"),
               { pair, from, to });
    return DBSql::run(db,
                      QStringLiteral("UPDATE ") + DBSql::quoteIdentifier(table)
                          + QStringLiteral(
                              " SET readed = 3 WHERE unique_jid = ? AND time BETWEEN ? AND ?"),
                      { boundText(friendjid), from, to })
        .ok;
}

// Marks whole chats as deleted, one after the other. A failure does not stop the loop, so later
// chats are still marked, and an empty list answers true.
bool DBMessage::delMessageByGroup(const QString &myjid, const QStringList &friendList)
{
    const QSqlDatabase db = messageWriter();
    // A chat may live in either table alone; one whose marks both failed
    // makes the whole answer false.
    bool marked = true;
    for (const QString &chatId : friendList) {
        const bool inBase
            = DBSql::run(db, QStringLiteral("UPDATE msgrecord SET readed = 3 WHERE unique_jid = ?"),
                         { messagePairId(myjid, chatId) })
                  .ok;
        // Run into its own variable before the two results are combined; placed directly behind
        // the || it would be skipped whenever the msgrecord mark succeeded. No WHERE is needed, as
        // the table belongs to this chat.
        const bool inChat
            = DBSql::run(db, QStringLiteral("UPDATE ")
                             + DBSql::quoteIdentifier(messageChatTable(chatId))
                             + QStringLiteral(" SET readed = 3 "))
                  .ok;
        marked = marked && (inBase || inChat);
    }
    return marked;
}

// Removes the rows themselves, so unlike the readed marks nothing is left to filter. Each id is
// deleted by its own pair of statements without a shared batch, and a failure does not hold up the
// ids after it.
void DBMessage::deleteLocalMessageByDbIds(const QString &myjid, const QString &friendjid,
                                          const QStringList &listDbId)
{
    const QSqlDatabase db = messageWriter();
    const QString pair = messagePairId(myjid, friendjid);
    const QString table = messageChatTable(friendjid);
    for (const QString &id : listDbId) {
        DBSql::run(db, QStringLiteral("delete from msgrecord where id = ? and unique_jid = ?"),
                   { boundText(id), pair });
        DBSql::run(db, QStringLiteral("delete from ") + DBSql::quoteIdentifier(table) + QStringLiteral(" where id = ?"),
                   { boundText(id) });
    }
}

// Physical delete of an inclusive sequence range, 10 to 12 removing three numbers, from both
// tables. The pair key is what keeps the same numbers of other chats in msgrecord untouched.
void DBMessage::deleteLocalMessages(const QString &myjid, const QString &friendjid,
                                    qint64 nStartSequence, qint64 nEndSequence)
{
    const QSqlDatabase db = messageWriter();
    DBSql::run(db,
               QStringLiteral("delete from msgrecord WHERE unique_jid = ? and sequenceId >= ? "
                              "and sequenceId <= ?"),
               { messagePairId(myjid, friendjid), boundSequence(nStartSequence), boundSequence(nEndSequence) });
    DBSql::run(db,
               QStringLiteral("delete from ") + DBSql::quoteIdentifier(messageChatTable(friendjid))
                   + QStringLiteral(" WHERE sequenceId >= ? and sequenceId <= ?"),
               { boundSequence(nStartSequence), boundSequence(nEndSequence) });
}
