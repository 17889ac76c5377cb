/*
 * Stores DING messages and the local paths of their files, and answers the filtered lists,
 * searches and counts over them. Whole records travel through DBUrgentMsgRow in the column order
 * of kDingColumns, which the INSERT, the UPDATE and the list queries share. The small updates go
 * through runDingUpdate and change the flags and sequence numbers that the filters of
 * getDingMsgList and hasUnreadDingMsg test. List readers append to the caller's list and do not
 * clear it.
 */
#include "basicinfo/ding/dbdingmsg.h"

#include "core/commonfun.h"
#include "core/db.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"
#include "log/clogmanger.h"
#include "urgent/dbunacklist.h"
#include "urgent/dburgentmsgrow.h"

#include <QSqlQuery>

namespace {

// The 22 message columns in table order.
const QString kDingColumns = QStringLiteral(
    "sessionId, createrJid, createrNickName, type, msgContent, fileList, picList, audioName, "
    "readSeq, maxSeq, time, ackUserIdList, unAckUserIdList, isRecv, newReplyTime, isMyAckFlag, "
    "pcLink, operatorIds, isAtMyFlag, category, replied, updateTime");
// Queries handed to appendDingRows have to start with this text, because the row reader relies on
// these 22 columns in this order.
const QString kSelectDing = QStringLiteral("SELECT ") + kDingColumns
    + QStringLiteral(" FROM dingmsginfo");
// An empty last time lists from the newest message on.
const QString kDingBefore = QStringLiteral(" AND (? = '' OR time < ?)");
// The three endings each take one bound value, the limit. The offset stays 0 because a caller
// moves on by passing a last time, not a page number.
const QString kDingByTime = QStringLiteral(" order by time desc limit ? offset 0");
// Unacknowledged messages (0) come before acknowledged ones (1), newest first within each group.
// Kinds 2 and 3 use it with `isMyAckFlag` already fixed by their filter, so there the time
// decides.
const QString kDingByAck = QStringLiteral(" order by isMyAckFlag asc, time desc limit ? offset 0");
const QString kDingByUpdate = QStringLiteral(" order by updateTime desc limit ? offset 0");
const QString kDingDatabaseError = QStringLiteral("，数据库错误:");

// A record from the 22 columns of the query's current row.
DingMsgData dingFromRow(const QSqlQuery &query)
{
    DingMsgData data;
    DBUrgentMsgRow::read(query, data);
    return data;
}

// Adds the found records behind whatever the list already holds. A failed query returns with the
// list unchanged, which a caller cannot tell from a query without matches. The values must be in
// the order of the placeholders in the SQL.
void appendDingRows(const QString &sql, const QVariantList &values, QList<DingMsgData> &list)
{
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query, sql, values))
        return;
    while (query.next())
        list.append(dingFromRow(query));
}

// Drops the result, so the small updates that use it report nothing to their callers. saveDingMsg
// and updateDingMsg call DBSql::run themselves because they log a failure.
void runDingUpdate(const QString &sql, const QVariantList &values)
{
    DBSql::run(DB::getBasicInfoThreadDB(), sql, values);
}

// Shared by saveDingMsg and updateDingMsg, so a log line with this text can come from either; the
// id and the database error tell more.
void logDingSaveFailure(const QString &sessionId, const QSqlError &error)
{
    IMLOG_ERROR << "DBDingMsg::saveDingMsg(),ERROR:保存失败.id=" << sessionId
                << kDingDatabaseError << error.text();
}

} // namespace

void DBDingMsg::saveDingMsg(const DingMsgData &data)
{
    // The 22 placeholders match kDingColumns one for one, with `sessionId` first. A new column
    // needs a change in kDingColumns, here, in the UPDATE below and in DBUrgentMsgRow together.
    const DBSql::Result result = DBSql::run(
        DB::getBasicInfoThreadDB(),
        QStringLiteral("INSERT INTO dingmsginfo (") + kDingColumns
            + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                             "?, ?, ?)"),
        DBUrgentMsgRow::values(data));
    if (!result.ok)
        logDingSaveFailure(data.sessionId, result.error);
}

void DBDingMsg::updateDingMsg(const DingMsgData &data)
{
    QVariantList values = DBUrgentMsgRow::values(data);
    // Moves `sessionId` from the front to the end: (id, v2 ... v22) becomes (v2 ... v22, id). The
    // first 21 values then fit the SET list in table order and the id fits the WHERE.
    values.append(values.takeFirst());
    // Rewrites every column except the key, including `readSeq`, `isMyAckFlag`, `replied` and
    // `category`. A partly filled record would therefore overwrite what the small updates stored;
    // start from the stored record when only some members change.
    const DBSql::Result result = DBSql::run(
        DB::getBasicInfoThreadDB(),
        QStringLiteral("UPDATE dingmsginfo SET createrJid = ?, createrNickName = ?, type = ?, "
                       "msgContent = ?, fileList = ?, picList = ?, audioName = ?, readSeq = ?, "
                       "maxSeq = ?, time = ?, ackUserIdList = ?, unAckUserIdList = ?, isRecv = ?, "
                       "newReplyTime = ?, isMyAckFlag = ?, pcLink = ?, operatorIds = ?, "
                       "isAtMyFlag = ?, category = ?, replied = ?, updateTime = ? WHERE "
                       "sessionId = ?"),
        values);
    if (!result.ok)
        logDingSaveFailure(data.sessionId, result.error);
}

// Together with updateReadSeq this decides the unread state, which the queries test as `maxSeq` >
// `readSeq`. With `maxSeq` 5 and `readSeq` 3 the message is unread; updateReadSeq(5) makes it
// read. Neither method compares with the stored number, so a lower one is written as well.
void DBDingMsg::updateReplyCountSeq(qlonglong nMaxSeq, const QString &strSessionId)
{
    runDingUpdate(QStringLiteral("UPDATE dingmsginfo SET maxSeq = ? WHERE sessionId = ? "),
                  { nMaxSeq, DBSql::nonNull(strSessionId) });
}

void DBDingMsg::updateReadSeq(qlonglong nReadSeq, const QString &strSessionId)
{
    runDingUpdate(QStringLiteral("UPDATE dingmsginfo SET readSeq = ? WHERE sessionId = ? "),
                  { nReadSeq, DBSql::nonNull(strSessionId) });
}

// The unacknowledged list is the first parameter but the second column in the statement. Both
// lists are QString, so the compiler would not notice a swap.
void DBDingMsg::updateConfirm(const QString &unAckJidList, const QString &ackJidList,
                              const QString &strSessionId)
{
    const QString me = CommonFun::getCurrentUserId();
    // The flag is derived from the new list and not passed in, so it is stored in the same
    // statement as the lists it depends on. If the list names the signed-in user, the flag is 0
    // and the message fits kind 3 of getDingMsgList; otherwise it is 1 and fits kind 2.
    const int acknowledged = DBUnAckList::listsUser(unAckJidList, me) ? 0 : 1;
    runDingUpdate(QStringLiteral("UPDATE dingmsginfo SET ackUserIdList = ? , unAckUserIdList = ? "
                                 ", isMyAckFlag = ? WHERE sessionId = ? "),
                  { ackJidList, unAckJidList, acknowledged, DBSql::nonNull(strSessionId) });
}

void DBDingMsg::updateAtReply(bool bReaded, const QString &strSessionId)
{
    runDingUpdate(QStringLiteral("UPDATE dingmsginfo SET isAtMyFlag = ? WHERE sessionId = ? "),
                  { DBRowValue::flag(!bReaded), DBSql::nonNull(strSessionId) });
}

// A message marked as replied drops out of kinds 2 and 3 of getDingMsgList and out of kind 2 of
// hasUnreadDingMsg, which all require `replied` = 0.
void DBDingMsg::updateRplyed(bool bReplyed, const QString &strSessionId)
{
    runDingUpdate(QStringLiteral("UPDATE dingmsginfo SET replied = ? WHERE sessionId = ? "),
                  { DBRowValue::flag(bReplyed), DBSql::nonNull(strSessionId) });
}

// Setting the flag moves a message from kind 5 to kind 4 of getDingMsgList and takes it out of
// kinds 2 and 3; clearing it reverses this.
void DBDingMsg::updateCategory(bool bCategory, const QString &strSessionId)
{
    runDingUpdate(QStringLiteral("UPDATE dingmsginfo SET category = ? WHERE sessionId = ? "),
                  { DBRowValue::flag(bCategory), DBSql::nonNull(strSessionId) });
}

bool DBDingMsg::saveFileInfo(const QString &strFileId, const QString &strFilePath)
{
    return DBSql::run(DB::getBasicInfoThreadDB(),
                      QStringLiteral("INSERT INTO dingsmsgfileoinfo (fileId, filePath) VALUES "
                                     "(?, ?)"),
                      { DBSql::nonNull(strFileId), strFilePath })
        .ok;
}

bool DBDingMsg::deleteFileInfo(const QString &strFileId)
{
    return DBSql::run(DB::getBasicInfoThreadDB(),
                      QStringLiteral("DELETE FROM dingsmsgfileoinfo WHERE fileId = ?"),
                      { DBSql::nonNull(strFileId) })
        .ok;
}

// Gives an empty string when the query fails or no path is stored for the id.
QString DBDingMsg::getFilePath(const QString &strFileId)
{
    QSqlQuery query(DB::getBasicInfoDB());
    if (DBSql::exec(query, QStringLiteral("SELECT filePath FROM dingsmsgfileoinfo WHERE fileId = ?"),
                    { DBSql::nonNull(strFileId) })
        && query.next())
        return query.value(0).toString();
    return QString();
}

DingMsgData DBDingMsg::getDingMsg(QString strSessionId)
{
    QList<DingMsgData> found;
    appendDingRows(kSelectDing + QStringLiteral(" WHERE sessionId = ? "),
                   { DBSql::nonNull(strSessionId) }, found);
    return found.isEmpty() ? DingMsgData() : found.first();
}

// Reads the whole table without a limit, and with no ORDER BY the order of the records is not
// defined; callers that need an order must sort.
QList<DingMsgData> DBDingMsg::getAllDingMsg()
{
    QList<DingMsgData> list;
    appendDingRows(kSelectDing, {}, list);
    return list;
}

bool DBDingMsg::getDingMsgList(int nKind, const QString &strLastTime, int nLimit,
                               QList<DingMsgData> &list)
{
    const QString me = DBSql::nonNull(CommonFun::getCurrentUserId());
    // The last time must not be bound as NULL: in SQL both NULL = '' and time < NULL are unknown,
    // so the filter would match no row. As the empty text it makes the first test true and
    // switches the cut-off off.
    const QString before = DBSql::nonNull(strLastTime);
    QString sql;
    QVariantList values;
    // `before` is bound twice because kDingBefore has two placeholders, one for the empty test and
    // one for the comparison. Where the filter names the user, `me` comes first, as in kind 1: me,
    // before, before, limit.
    switch (nKind) {
    case 0:
        sql = kSelectDing + QStringLiteral(" WHERE isRecv = 1") + kDingBefore + kDingByTime;
        values = { before, before, nLimit };
        break;
    case 1:
        sql = kSelectDing + QStringLiteral(" WHERE createrJid = ?") + kDingBefore + kDingByTime;
        values = { me, before, before, nLimit };
        break;
    // Kinds 2 and 3 cover received messages from other people that are neither replied to nor
    // marked with `category`. They differ in one test: kind 2 takes the acknowledged ones, kind 3
    // those still to be acknowledged.
    case 2:
        sql = kSelectDing
            + QStringLiteral(" WHERE isRecv = 1 AND (replied = 0) AND (category = 0) AND "
                             "isMyAckFlag = 1 AND createrJid !=  ?")
            + kDingBefore + kDingByAck;
        values = { me, before, before, nLimit };
        break;
    case 3:
        sql = kSelectDing
            + QStringLiteral(" WHERE isRecv = 1 AND (replied = 0) AND (category = 0) AND "
                             "(isMyAckFlag = 0) AND createrJid !=  ?")
            + kDingBefore + kDingByAck;
        values = { me, before, before, nLimit };
        break;
    case 4:
        sql = kSelectDing + QStringLiteral(" WHERE category = 1") + kDingBefore + kDingByTime;
        values = { before, before, nLimit };
        break;
    case 5:
        sql = kSelectDing + QStringLiteral(" WHERE (category = 0) ") + kDingBefore + kDingByTime;
        values = { before, before, nLimit };
        break;
    case 6:
        sql = kSelectDing + QStringLiteral(" WHERE maxSeq > readSeq ") + kDingBefore
            + kDingByUpdate;
        values = { before, before, nLimit };
        break;
    case 7:
        // All messages; the last time does not apply.
        sql = kSelectDing + kDingByTime;
        values = { nLimit };
        break;
    default:
        return true;
    }
    appendDingRows(sql, values, list);
    return true;
}

// Pages count from 1: with a page size of 20, page 1 has offset 0 and page 3 has offset 40.
// Widening to qint64 before the multiplication keeps large page numbers from overflowing int.
bool DBDingMsg::getDingMsgListByCreater(int nPage, int nPageSize, const QString &strCreaterJid,
                                        QList<DingMsgData> &list)
{
    appendDingRows(kSelectDing
                       + QStringLiteral(" WHERE createrJid = ? order by time desc limit ? offset ?"),
                   { DBSql::nonNull(strCreaterJid), nPageSize, qint64(nPage - 1) * nPageSize },
                   list);
    return true;
}

bool DBDingMsg::searchDingMsg(int nPage, int nPageSize, const QString &strKeyword,
                              QList<DingMsgData> &list, QList<CreaterMsgCount> &createrList)
{
    // The pattern carries escapes for the keyword's own wildcards, so each LIKE below needs
    // likeEscapeClause() behind it; a LIKE without the clause would not read them as escapes.
    const QString pattern = DBSql::likeContains(strKeyword);
    // Both queries use this offset, so one page number moves through the senders and the messages
    // at the same time, each with up to nPageSize rows.
    const qint64 offset = qint64(nPage - 1) * nPageSize;
    QSqlQuery senders(DB::getBasicInfoDB());
    // The keyword is tested against the contact's names and ids, not the message text, so `total`
    // counts the sender's messages whether or not they contain it. The inner join leaves out
    // senders without a contact row.
    if (DBSql::exec(senders,
                    QStringLiteral("SELECT a.createrJid, count(a.createrJid) AS total, "
                                   "b.mysetname, b.nickname, b.accountuid FROM dingmsginfo a "
                                   "join localfriendNew b on a.createrJid = b.jid  where "
                                   "b.mysetname LIKE ?")
                        + DBSql::likeEscapeClause() + QStringLiteral(" or b.nickname LIKE ?")
                        + DBSql::likeEscapeClause() + QStringLiteral(" or b.accountuid LIKE ?")
                        + DBSql::likeEscapeClause() + QStringLiteral(" or b.accountno LIKE ?")
                        + DBSql::likeEscapeClause() + QStringLiteral(" or a.createrJid LIKE ?")
                        + DBSql::likeEscapeClause()
                        + QStringLiteral(" GROUP BY a.createrJid order by  a.time desc limit ? "
                                         "offset ?"),
                    { pattern, pattern, pattern, pattern, pattern, nPageSize, offset })) {
        while (senders.next()) {
            CreaterMsgCount count;
            count.total = senders.value(1).toInt();
            count.createrJid = senders.value(0).toString();
            createrList.append(count);
        }
    }
    // Runs even when the sender query failed, so matching messages are still listed then.
    appendDingRows(kSelectDing + QStringLiteral(" WHERE msgContent like ?")
                       + DBSql::likeEscapeClause()
                       + QStringLiteral(" order by time desc limit ? offset ?"),
                   { pattern, nPageSize, offset }, list);
    return true;
}

bool DBDingMsg::hasUnreadDingMsg(int nKind)
{
    QString sql;
    QVariantList values;
    // The kinds are not numbered as in getDingMsgList throughout: kind 2 here looks for messages
    // still to be acknowledged, which is kind 3 there. Kinds 0, 1 and 7 compare the sequence
    // numbers instead.
    switch (nKind) {
    case 0:
        sql = QStringLiteral("SELECT count(*) AS count FROM dingmsginfo WHERE isRecv = 1 AND "
                             "maxSeq > readSeq");
        break;
    case 1:
        sql = QStringLiteral("SELECT count(*) AS count FROM dingmsginfo WHERE createrJid = ?  "
                             "AND maxSeq > readSeq");
        values = { DBSql::nonNull(CommonFun::getCurrentUserId()) };
        break;
    case 2:
        sql = QStringLiteral("SELECT count(*) AS count FROM dingmsginfo WHERE isMyAckFlag=0 AND "
                             "isRecv = 1 AND (replied = 0) AND (category = 0) AND createrJid !=  ?");
        values = { DBSql::nonNull(CommonFun::getCurrentUserId()) };
        break;
    case 7:
        sql = QStringLiteral("SELECT count(*) AS count FROM dingmsginfo WHERE maxSeq > readSeq ");
        break;
    default:
        return false;
    }
    QSqlQuery query(DB::getBasicInfoDB());
    // A count(*) yields one row even when nothing matches, so the number decides; a failed query
    // answers false as well.
    return DBSql::exec(query, sql, values) && query.next() && query.value(0).toInt() > 0;
}

// Wider than kind 2 of hasUnreadDingMsg: replied messages, those with `category` set and the
// user's own are not filtered out. The count can therefore be above 0 while that check answers
// false.
int DBDingMsg::getUnAckDingMsgCount()
{
    QSqlQuery query(DB::getBasicInfoDB());
    if (DBSql::exec(query, QStringLiteral("SELECT count(*) FROM dingmsginfo WHERE isRecv = 1 AND "
                                          "isMyAckFlag != 1"))
        && query.next())
        return query.value(0).toInt();
    return 0;
}

// Both lists are assigned only after a row was found; on false the caller's strings keep their
// earlier content.
bool DBDingMsg::getAckUserLists(QString &strAckList, QString &strUnAckList,
                                const QString &strSessionId)
{
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT ackUserIdList, unAckUserIdList FROM dingmsginfo WHERE "
                                    "sessionId = ?"),
                     { DBSql::nonNull(strSessionId) })
        || !query.next())
        return false;
    strAckList = query.value(0).toString();
    strUnAckList = query.value(1).toString();
    return true;
}
