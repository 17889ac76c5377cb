// The open sessions, their saved order and the session list readers of
// DBLatestFriend.
#include "basicinfo/contacts/dblatestfriend.h"

#include "core/commonfun.h"
#include "core/db.h"
#include "core/dbbatch.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"

#include <QSqlQuery>

namespace {

// Existence check shared by batchSaveUnCloseSession and UpdateServiceNumSessionIsFold.
const QString kSessionSelectJid = QStringLiteral("SELECT Jid FROM unclosesession WHERE Jid = ?");
// Issystemnotice and Appkey are missing here on purpose of the row's lifetime: they are set by the
// insert and stay as they are when the session is saved again.
const QString kSessionUpdate = QStringLiteral(
    "UPDATE unclosesession SET IsTop = ?, isFold = ?, AttachGroupID = ?, IsGroup = ? WHERE Jid = ?");
const QString kSessionInsert = QStringLiteral(
    "INSERT INTO unclosesession (Jid, Issystemnotice, Appkey, IsTop, isFold, AttachGroupID, "
    "IsGroup) VALUES (?, ?, ?, ?, ?, ?, ?)");

// The select list and join of the four list readers.
const QString kSessionListStart = QStringLiteral(
    "SELECT a.Jid, b.time, b.lastcontent, a.Issystemnotice, a.Appkey, a.IsTop, a.isFold, "
    "a.AttachGroupID, a.IsGroup FROM unclosesession a left join latestfriendnew b on "
    "a.Jid = b.jid ");
// Starts with AND, so it has to follow a WHERE condition; the caller adds the placeholders and the
// closing parenthesis.
const QString kSessionNotIn = QStringLiteral(" AND a.Jid Not in (");
const QString kSessionOrder = QStringLiteral(" order by a.IsTop desc, b.time desc");

// Wraps the first list in a subselect because SQLite does not accept ORDER BY and LIMIT in front
// of a UNION ALL. The columns keep the order that sessionFromRow expects.
const QString kNormalSessionsStart = QStringLiteral(
    "SELECT Jid, time, lastcontent, Issystemnotice, Appkey, IsTop, isFold, AttachGroupID, "
    "IsGroup FROM ( ");
// Takes ordinary sessions that are neither folded, attached to a group nor groups themselves, and
// KFCNL sessions whatever their state. The outer parentheses make an appended kSessionNotIn apply
// to both sides of the OR.
const QString kNormalSessionsWhere
    = QStringLiteral(" WHERE ((a.Jid Not like 'KFCNL%' AND a.IsFold = 0 AND a.AttachGroupID =='' "
                     "AND a.IsGroup != 1) OR (a.Jid like 'KFCNL%'))");
// The second half adds the group entries and the entry for folded service numbers with an empty
// time and content, as they need no row in latestfriendnew. The literal must stay equal to
// kInFoldServerNum.
const QString kNormalSessionsEnd = QStringLiteral(
    " order by a.IsTop desc, b.time desc limit 1000 offset 0 ) union all  SELECT Jid, '', '', "
    "Issystemnotice, Appkey, IsTop, isFold, AttachGroupID, IsGroup FROM unclosesession WHERE "
    "IsGroup = 1 or Jid = 'InFoldServerNum'");
const QString kNoMentionWhere = QStringLiteral(" WHERE a.Jid in (");
// The test on b.time drops sessions with an empty time and also those without a latestfriendnew
// row, where the left join yields NULL.
const QString kNoMentionEnd
    = QStringLiteral(") AND a.IsFold = 0 AND b.time != '' order by a.IsTop desc, b.time desc");
const QString kFoldedSessions
    = QStringLiteral(" WHERE b.time != '' AND a.IsFold = 1 AND a.Issystemnotice = 1 AND a.Jid Not "
                     "like 'KFCNL%' order by a.IsTop desc, b.time desc");
const QString kAttachedWhere
    = QStringLiteral(" WHERE (a.Jid Not like 'KFCNL%' AND a.IsFold = 0 AND a.AttachGroupID != '' "
                     "AND b.time != '')");
// Relies on SQLite's rule for a single max(): the plain columns Jid, lastcontent and isFold come
// from the row that holds the newest time. Without max() they could come from any row of the
// group.
const QString kGroupLatestStart = QStringLiteral(
    "SELECT a.AttachGroupID, a.Jid, max(b.time) as newTime, b.lastcontent,a.isFold FROM "
    "unclosesession a left join latestfriendnew b on a.Jid = b.jid  where (a.AttachGroupID !='' "
    "or a.isFold =1) AND b.time !='' ");
// Folded sessions with an empty AttachGroupID fall into one common group.
const QString kGroupLatestEnd = QStringLiteral(" group by a.AttachGroupID");

// The non-empty items of a session info update, as fixed statements: bit 0
// the last content, bit 1 the time, bit 2 the display time.
QString sessionInfoUpdate(int items)
{
    // The number is the sum of the bits: content and display time without a time give 1 + 4 = 5.
    // The default branch serves 7, all three items; 0 must not get here, and
    // updateUnCloseSessionInfo skips such records beforehand.
    switch (items) {
    case 1:
        return QStringLiteral("UPDATE unclosesession SET  Lastcontent = ? WHERE Jid = ?");
    case 2:
        return QStringLiteral("UPDATE unclosesession SET  Time = ? WHERE Jid = ?");
    case 3:
        return QStringLiteral("UPDATE unclosesession SET  Lastcontent = ?,  Time = ? WHERE Jid = ?");
    case 4:
        return QStringLiteral("UPDATE unclosesession SET  DisplayTime = ? WHERE Jid = ?");
    case 5:
        return QStringLiteral(
            "UPDATE unclosesession SET  Lastcontent = ?,  DisplayTime = ? WHERE Jid = ?");
    case 6:
        return QStringLiteral("UPDATE unclosesession SET  Time = ?,  DisplayTime = ? WHERE Jid = ?");
    default:
        return QStringLiteral("UPDATE unclosesession SET  Lastcontent = ?,  Time = ?,  "
                              "DisplayTime = ? WHERE Jid = ?");
    }
}

// Reads the nine columns by position, so kSessionListStart and both halves of the query in
// getNormalUnCloseSessionList must keep the same order.
DBFriendData sessionFromRow(const QSqlQuery &query)
{
    DBFriendData data;
    data.jid = DBRowValue::text(query.value(0));
    data.time = DBRowValue::text(query.value(1));
    // A copy of the time from latestfriendnew, not the DisplayTime column of unclosesession.
    data.displayTime = data.time;
    data.lastcontent = DBRowValue::text(query.value(2));
    data.issystemnotice = DBRowValue::isOne(query.value(3));
    data.appkey = DBRowValue::text(query.value(4));
    data.isTop = DBRowValue::isOne(query.value(5));
    data.isFold = DBRowValue::isOne(query.value(6));
    data.attachGroupId = DBRowValue::text(query.value(7));
    data.isGroup = DBRowValue::isOne(query.value(8));
    return data;
}

// Changes the record in memory and leaves the table alone. A customer service session loses its
// group here, so it is listed on its own even if its row names a group.
void markCustomerService(DBFriendData &data)
{
    data.isCustomerService = CommonFun::isCustomerServiceJidNonEmpty(data.jid);
    if (data.isCustomerService) {
        data.customerServiceJid = data.jid;
        data.attachGroupId.clear();
    } else {
        data.customerServiceJid.clear();
    }
}

// Runs a finished statement for the list readers. A failing statement gives an empty list, and
// without customerServiceMarks the two customer service fields keep their defaults.
QList<DBFriendData> sessionList(const QString &sql, const QVariantList &values,
                                bool customerServiceMarks)
{
    QList<DBFriendData> list;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query, sql, values))
        return list;
    while (query.next()) {
        DBFriendData data = sessionFromRow(query);
        if (customerServiceMarks)
            markCustomerService(data);
        list.append(data);
    }
    return list;
}

} // namespace

void DBLatestFriend::batchSaveUnCloseSession(const QList<DBFriendData> &listSessionData)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    DBBatch batch(db, QStringLiteral("DBLatestFriend::batchSaveUnCloseSession"),
                  listSessionData.size() > 1);
    for (const DBFriendData &data : listSessionData) {
        if (!batch.ok())
            break;
        const QString jid = DBSql::nonNull(data.jid);
        QSqlQuery query(db);
        // Reads through the writing connection, so a jid repeated in the list finds the row
        // inserted for its first occurrence and updates it.
        const bool known = DBSql::exec(query, kSessionSelectJid, { jid }) && query.next();
        query.finish();
        // For a known session the incoming issystemnotice and appkey are ignored; they count when
        // the row is first created.
        if (known)
            DBSql::exec(query, kSessionUpdate,
                        { DBRowValue::flag(data.isTop), DBRowValue::flag(data.isFold),
                          DBSql::nonNull(data.attachGroupId), DBRowValue::flag(data.isGroup),
                          jid });
        else
            DBSql::exec(query, kSessionInsert,
                        { jid, DBRowValue::flag(data.issystemnotice), DBSql::nonNull(data.appkey),
                          DBRowValue::flag(data.isTop), DBRowValue::flag(data.isFold),
                          DBSql::nonNull(data.attachGroupId), DBRowValue::flag(data.isGroup) });
    }
    batch.commit();
}

bool DBLatestFriend::updateSessionTopStatus(const QString &strJID, bool bIsTop, bool bIsServer)
{
    // Service sessions are stored in the same table, so the statement is the same for both values.
    Q_UNUSED(bIsServer)
    return DBSql::run(DB::getBasicInfoThreadDB(),
                      QStringLiteral("UPDATE unclosesession SET IsTop = ? WHERE Jid = ?"),
                      { DBRowValue::flag(bIsTop), DBSql::nonNull(strJID) })
        .ok;
}

bool DBLatestFriend::UpdateServiceNumSessionIsFold(const QString &strJID, bool bIsFold)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    QSqlQuery query(db);
    // A failed lookup returns false, while a jid without a session returns true further down:
    // having nothing to fold is not an error.
    if (!DBSql::exec(query, kSessionSelectJid, { DBSql::nonNull(strJID) }))
        return false;
    const bool known = query.next();
    // Releases the SELECT before the query object is reused for the update.
    query.finish();
    if (!known)
        return true;
    return DBSql::exec(query, QStringLiteral("UPDATE unclosesession SET isFold = ? WHERE Jid = ?"),
                       { DBRowValue::flag(bIsFold), DBSql::nonNull(strJID) });
}

bool DBLatestFriend::updateSessionAttachGroup(const QString &strSessionJID,
                                              const QString &strGroupID)
{
    // An empty group id detaches the session, since the list readers treat an empty AttachGroupID
    // as not attached.
    return DBSql::run(DB::getBasicInfoThreadDB(),
                      QStringLiteral("UPDATE unclosesession SET AttachGroupID = ? WHERE Jid = ?"),
                      { DBSql::nonNull(strGroupID), DBSql::nonNull(strSessionJID) })
        .ok;
}

bool DBLatestFriend::updateUnCloseSessionInfo(const QList<DBFriendData> &list,
                                              bool useMainConnection)
{
    // The batch and the statements below must share this one connection, otherwise the writes
    // would run outside the batch.
    const QSqlDatabase db
        = useMainConnection ? DB::getBasicInfoDB() : DB::getBasicInfoThreadDB();
    DBBatch batch(db, QStringLiteral("DBLatestFriend::updateUnCloseSessionInfo"));
    bool result = false;
    for (const DBFriendData &data : list) {
        if (!batch.ok())
            break;
        // Collects the filled items as bits and their values in the same order as the placeholders
        // in sessionInfoUpdate. With content and time set, items is 3 and the values are content,
        // time, jid. An empty item is left out, so this method cannot clear a column.
        int items = 0;
        QVariantList values;
        if (!data.lastcontent.isEmpty()) {
            items |= 1;
            values << data.lastcontent;
        }
        if (!data.time.isEmpty()) {
            items |= 2;
            values << data.time;
        }
        if (!data.displayTime.isEmpty()) {
            items |= 4;
            values << data.displayTime;
        }
        // A record without any item runs no statement and leaves the result of the previous one in
        // place.
        if (items == 0)
            continue;
        // Bound last because each statement ends with the Jid condition.
        values << DBSql::nonNull(data.jid);
        result = DBSql::run(db, sessionInfoUpdate(items), values).ok;
    }
    // The commit stands first so that it runs even when result is false; with the operands
    // swapped, the short-circuit would skip it.
    return batch.commit() && result;
}

bool DBLatestFriend::deleteLocalSession(const QString &strJID)
{
    return DBSql::run(DB::getBasicInfoThreadDB(),
                      QStringLiteral("DELETE FROM unclosesession WHERE jid = ?"),
                      { DBSql::nonNull(strJID) })
        .ok;
}

bool DBLatestFriend::deleteLocalAllSession()
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    // The saved order is removed after the sessions and only if that worked, so a failure here
    // leaves the order untouched.
    if (!DBSql::run(db, QStringLiteral("DELETE FROM unclosesession")).ok)
        return false;
    return DBSql::run(db, QStringLiteral("DELETE FROM unclosesessionorder")).ok;
}

bool DBLatestFriend::SaveUnCloseSessionListOrder(const QString &strUserID,
                                                 const QString &strSessionListOrder)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    const QString user = DBSql::nonNull(strUserID);
    QSqlQuery query(db);
    // One row per user: this lookup chooses between update and insert. A failed lookup counts as
    // unknown and goes on to the insert.
    const bool known
        = DBSql::exec(query, QStringLiteral("SELECT UserID FROM unclosesessionorder WHERE UserID = ?"),
                      { user })
        && query.next();
    query.finish();
    if (known)
        return DBSql::exec(
            query,
            QStringLiteral("UPDATE unclosesessionorder SET SessionOrderString = ? WHERE UserID = ?"),
            { DBSql::nonNull(strSessionListOrder), user });
    return DBSql::exec(query,
                       QStringLiteral("INSERT INTO unclosesessionorder (UserID, "
                                      "SessionOrderString) VALUES (? ,?)"),
                       { user, DBSql::nonNull(strSessionListOrder) });
}

// Returns the string as it was saved, without interpreting it. A user without a saved order and a
// failed query both give an empty string.
QString DBLatestFriend::getUnCloseSessionListOrder(const QString &userId)
{
    QSqlQuery query(DB::getBasicInfoDB());
    if (DBSql::exec(query,
                    QStringLiteral("SELECT UserID, SessionOrderString FROM unclosesessionorder "
                                   "WHERE UserID = ?"),
                    { DBSql::nonNull(userId) })
        && query.next())
        return DBRowValue::text(query.value(1));
    return QString();
}

QStringList DBLatestFriend::getTopSessionJids()
{
    QStringList jids;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query, QStringLiteral("SELECT Jid FROM unclosesession WHERE IsTop = ?"),
                     { QStringLiteral("1") }))
        return jids;
    while (query.next()) {
        const QString jid = DBRowValue::text(query.value(0));
        // Rows with an empty Jid are passed over, so callers get no blank entries.
        if (!jid.isEmpty())
            jids.append(jid);
    }
    return jids;
}

QList<DBFriendData> DBLatestFriend::getNormalUnCloseSessionList(const QStringList &excluded)
{
    // The exclusion sits inside the subselect, before its order and limit, so excluded sessions do
    // not use up the 1000 places. It does not reach the second half of the union: group entries
    // and the folded entry are returned even when their jid is excluded.
    const QString sql = excluded.isEmpty()
        ? kNormalSessionsStart + kSessionListStart + kNormalSessionsWhere + kNormalSessionsEnd
        : kNormalSessionsStart + kSessionListStart + kNormalSessionsWhere + kSessionNotIn
            + DBSql::inPlaceholders(excluded.size()) + QStringLiteral(")") + kNormalSessionsEnd;
    return sessionList(sql, DBRowValue::texts(excluded), true);
}

QList<DBFriendData> DBLatestFriend::getNoMetionSessionList(const QStringList &jids)
{
    // An empty IN list matches nothing.
    if (jids.isEmpty())
        return {};
    // The rows come back pinned first and then newest first, not in the order of the given jids,
    // and folded sessions are missing.
    return sessionList(kSessionListStart + kNoMentionWhere + DBSql::inPlaceholders(jids.size())
                           + kNoMentionEnd,
                       DBRowValue::texts(jids), false);
}

QList<DBFriendData> DBLatestFriend::getInFoldServerSessionList()
{
    // Needs no bound values. These are the sessions that the kInFoldServerNum entry stands for in
    // the normal list.
    return sessionList(kSessionListStart + kFoldedSessions, {}, false);
}

QList<DBFriendData> DBLatestFriend::getAttachGroupSessionList(const QStringList &excluded)
{
    // The exclusion has to come before kSessionOrder, because a condition cannot follow ORDER BY.
    const QString sql = excluded.isEmpty()
        ? kSessionListStart + kAttachedWhere + kSessionOrder
        : kSessionListStart + kAttachedWhere + kSessionNotIn
            + DBSql::inPlaceholders(excluded.size()) + QStringLiteral(")") + kSessionOrder;
    return sessionList(sql, DBRowValue::texts(excluded), true);
}

// Gives for each group the newest session in it, with the folded sessions gathered under their own
// entry. Sessions without a time are left out, so a group that has no others is missing from the
// map.
QMap<QString, DBFriendData> DBLatestFriend::getAttachGroupLatestSession(
    const QStringList &excluded)
{
    QMap<QString, DBFriendData> map;
    const QString sql = excluded.isEmpty()
        ? kGroupLatestStart + kGroupLatestEnd
        : kGroupLatestStart + kSessionNotIn + DBSql::inPlaceholders(excluded.size())
            + QStringLiteral(")") + kGroupLatestEnd;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query, sql, DBRowValue::texts(excluded)))
        return map;
    while (query.next()) {
        // Column 4 is isFold of the group's newest row. If it is 1, the entry goes under
        // "InFoldServerNum" instead of the AttachGroupID, which matches the Jid of the collecting
        // entry in the normal list.
        const QString key = DBRowValue::isOne(query.value(4))
            ? QString::fromLatin1(kInFoldServerNum)
            : DBRowValue::text(query.value(0));
        DBFriendData data;
        data.attachGroupId = key;
        data.jid = DBRowValue::text(query.value(1));
        data.time = DBRowValue::text(query.value(2));
        data.displayTime = data.time;
        data.lastcontent = DBRowValue::text(query.value(3));
        map.insert(key, data);
    }
    return map;
}
