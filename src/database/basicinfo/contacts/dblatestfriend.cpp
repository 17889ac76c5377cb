/*
 * Stores and reads the recent conversation partners, which batchSaveLatestFriend looks up by jid
 * before it updates or inserts them. The readers join fixed SQL fragments from the unnamed
 * namespace, bind their values in placeholder order and copy the rows into records. A statement
 * that fails gives the same empty result as one that finds nothing, so callers cannot tell the two
 * apart. Times are kept as text with the year first, and the ORDER BY clauses and the three-month
 * filter depend on that layout. No state is held between calls; what one method writes reaches the
 * others through the table.
 */
#include "basicinfo/contacts/dblatestfriend.h"

#include "core/commonfun.h"
#include "core/db.h"
#include "core/dbbatch.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"
#include "core/displayclock.h"
#include "log/clogmanger.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

// The same text is written out as a literal in kNormalSessionsEnd and serves as a map key in
// getAttachGroupLatestSession, so the places must change together.
const char *const DBLatestFriend::kInFoldServerNum = "InFoldServerNum";

namespace {

const QString kLatestSelectJid = QStringLiteral("SELECT jid FROM latestfriendnew WHERE jid = ?");
// Leaves appkey and isTop alone, so saving a known contact again keeps the values its row already
// has. The jid is bound last here but first in kLatestInsert.
const QString kLatestUpdate
    = QStringLiteral("UPDATE latestfriendnew SET lastcontent = ?, time = ?, issystemnotice = ?, "
                     "isLocalSession = ? WHERE jid = ?");
const QString kLatestInsert
    = QStringLiteral("INSERT INTO latestfriendnew (jid, time, lastcontent,issystemnotice,appkey, "
                     "isTop, isLocalSession) VALUES (?, ?, ?, ?, ?, ?, ?)");

// The outer parenthesis after WHERE stays open and is closed by kLatestPageEnd. The optional
// exclusion therefore has to go between the two.
const QString kLatestPageStart = QStringLiteral(
    "SELECT jid FROM latestfriendnew WHERE ((issystemnotice = 0) AND (jid NOT LIKE '%system%') "
    "AND (jid NOT LIKE '%cnotify%') AND (jid NOT LIKE '%friend%') AND (jid NOT LIKE '%KFCNL%') "
    "AND (jid NOT LIKE '%sysmsg%') AND (jid NOT LIKE '%vroom%') ");
const QString kLatestPageExcluded = QStringLiteral(" AND(jid NOT IN( ");
const QString kLatestPageEnd = QStringLiteral(" ) ORDER BY time DESC LIMIT ? OFFSET ?");

const QString kLatestSearchStart = QStringLiteral(
    "SELECT a.jid,b.nickname ,b.accountuid, b.accountno, b.issys,b.photoname, b.isemployee,"
    "b.companycode,b.mysetname, b.extension2,b.namePY,b.firstNameLatterPY FROM latestfriendnew "
    "a left join localfriendNew b on a.jid = b.jid  where a.issystemnotice = 0 and (a.jid not "
    "like 'KFCNL%' and a.jid not like 'of%'  and a.jid  not like 'room%') ");
// The conditions on b also drop contacts without a localfriendNew row, since a comparison with
// NULL is not true. The order decides which 1000 rows survive the limit; it is lost afterwards in
// the jid-sorted map.
const QString kLatestSearchStrangers
    = QStringLiteral(" and (b.ismyfriend = 0 and b.isoutsidefriend = 0)  order by a.time desc "
                     "limit 1000 offset 0 ");

// The union gives people and rooms the same three searchable columns, named after its first
// SELECT, so roomName is matched as nickname and headImage is returned as photoname.
const QString kContactsSearchStart = QStringLiteral(
    "SELECT a.jid, b.nickname, b.photoname FROM latestfriendnew a left join ( select jid, "
    "nickname,namePY, photoname from localfriendNew union all  select roomJid,roomName,namePY,"
    "headImage from mucrecord )b on a.jid = b.jid  where a.issystemnotice = 0 and (a.jid not "
    "like 'KFCNL%') ");
const QString kContactsSearchExcluded = QStringLiteral(" AND (a.jid NOT IN( ");
const QString kContactsSearchEnd = QStringLiteral(" ORDER BY a.time DESC");

// Takes four patterns. The parentheses hold the OR chain together; without them a match on namePY
// would bypass the issystemnotice and jid conditions before it. A contact without a localfriendNew
// row has NULL in these columns and never matches.
const QString kLatestSearchByText = QStringLiteral(" and (b.nickname like ?")
        + DBSql::likeEscapeClause() + QStringLiteral(" or b.namePY like ?")
        + DBSql::likeEscapeClause() + QStringLiteral(" or b.accountno like ?")
        + DBSql::likeEscapeClause() + QStringLiteral(" or b.firstNameLatterPY like ?")
        + DBSql::likeEscapeClause() + QStringLiteral(")");

const QString kContactsNameCondition = QStringLiteral(" and (b.nickname like ?")
        + DBSql::likeEscapeClause() + QStringLiteral(" or b.namePY like ?")
        + DBSql::likeEscapeClause() + QStringLiteral(" )");

QSqlDatabase latestConnection(bool useThreadConnection)
{
    return useThreadConnection ? DB::getBasicInfoThreadDB() : DB::getBasicInfoDB();
}

// The rows of the six-column readers: jid, time, lastcontent,
// issystemnotice, appkey, isTop.
DBFriendData latestFromRow(const QSqlQuery &query)
{
    DBFriendData data;
    data.jid = DBRowValue::text(query.value(0));
    data.time = DBRowValue::text(query.value(1));
    data.lastcontent = DBRowValue::text(query.value(2));
    data.issystemnotice = DBRowValue::isOne(query.value(3));
    data.appkey = DBRowValue::text(query.value(4));
    data.isTop = DBRowValue::isOne(query.value(5));
    return data;
}

// Milliseconds cut off; a time of exactly 19 characters stays as stored.
QString normalisedLatestTime(const QString &stored)
{
    // "yyyy-MM-dd hh:mm:ss" has 19 characters, so such a text needs no parsing. "2024-03-05
    // 10:20:30.123" has 23 and becomes "2024-03-05 10:20:30"; a text of another length that does
    // not fit the format becomes an empty string.
    if (stored.size() == 19)
        return stored;
    return QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
        .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Seconds since the epoch as an unsigned 32-bit count; 4294967295 for an
// instant outside that range or a text that does not parse.
quint32 epochSeconds32(const QString &text)
{
    // The text carries no zone and is read as local time, so the count for a given text depends on
    // the time zone of the machine.
    const QDateTime moment = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!moment.isValid())
        return 0xffffffffu;
    const qint64 seconds = moment.toSecsSinceEpoch();
    if (seconds < 0 || seconds > qint64(0xffffffffu))
        return 0xffffffffu;
    return quint32(seconds);
}

// Turns a time into a number that shrinks as the time gets later, so that an ascending sort puts
// the newest partner first.
QString recencyKey(const QString &time)
{
    // The year 9999 lies beyond 32 bits, so the reference is 4294967295, the largest quint32, and
    // the subtraction below cannot wrap. A time at 1700000000 seconds gives the key 2594967295,
    // and one a minute later gives 2594967235.
    const quint32 reference = epochSeconds32(QStringLiteral("9999-12-30 23:59:59"));
    // Cutting to 19 characters removes the milliseconds, which the format in epochSeconds32 would
    // not accept.
    const quint32 key = reference - epochSeconds32(time.left(19));
    return QString::number(key);
}

// Matches the parts anywhere in the jid and with case, unlike LIKE in the SQL above, which ignores
// the case of ASCII letters in SQLite. Rooms are dropped in mode 1 alone; any other mode keeps
// them.
bool isLeftOutOfRecentChats(const QString &jid, int mode)
{
    static const char *const kHidden[] = { "system", "cnotify", "friend", "sysmsg", "lnotify" };
    if (jid.isEmpty())
        return true;
    for (const char *part : kHidden) {
        if (jid.contains(QLatin1String(part)))
            return true;
    }
    if (mode == 1 && CommonFun::isGroupChatId(jid))
        return true;
    return CommonFun::isCustomerServiceJid(jid);
}

} // namespace

void DBLatestFriend::batchSaveLatestFriend(const QList<DBFriendData> &listLatestData)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    DBBatch batch(db, QStringLiteral("DBLatestFriend::batchSaveLatestFriend"));
    for (const DBFriendData &data : listLatestData) {
        // Asked before each record, so nothing more is written once the batch reports a failure.
        if (!batch.ok())
            break;
        const QString jid = DBSql::nonNull(data.jid);
        QSqlQuery query(db);
        // The lookup runs on the connection that writes, so a jid that occurs twice in the list is
        // inserted the first time and updated the second. A failed lookup counts as unknown and
        // leads to the insert.
        const bool known = DBSql::exec(query, kLatestSelectJid, { jid }) && query.next();
        // Ends the SELECT before the same query object is used for the write.
        query.finish();
        // Both branches set isLocalSession to 1. A new row starts with isTop 0, whatever
        // data.isTop holds.
        const bool ok = known
            ? DBSql::exec(query, kLatestUpdate,
                          { DBSql::nonNull(data.lastcontent), DBSql::nonNull(data.time),
                            DBRowValue::flag(data.issystemnotice), 1, jid })
            : DBSql::exec(query, kLatestInsert,
                          { jid, DBSql::nonNull(data.time), DBSql::nonNull(data.lastcontent),
                            DBRowValue::flag(data.issystemnotice), DBSql::nonNull(data.appkey), 0,
                            1 });
        if (!ok)
            IMLOG_ERROR << "DBLatestFriend::batchSaveLatestFriend,ERROR:"
                        << query.lastError().text();
    }
    batch.commit();
}

void DBLatestFriend::updateLatestMsg(const QString &strContactJid, const QString &strLastContent,
                                     const QString &strLastTime)
{
    DBSql::run(DB::getBasicInfoThreadDB(),
               QStringLiteral("UPDATE latestfriendnew SET lastcontent = ?,time = ?, "
                              "isLocalSession = ? WHERE jid = ?"),
               { DBSql::nonNull(strLastContent), DBSql::nonNull(strLastTime), 1,
                 DBSql::nonNull(strContactJid) });
}

bool DBLatestFriend::delLatestFriend(const QString &myjid, const QString &frdjid)
{
    // Rows are not kept per user, so the contact's jid alone selects what is deleted.
    Q_UNUSED(myjid)
    return DBSql::run(DB::getBasicInfoThreadDB(),
                      QStringLiteral("DELETE FROM latestfriendnew WHERE jid = ?"),
                      { DBSql::nonNull(frdjid) })
        .ok;
}

bool DBLatestFriend::delAllLatestFriend(const QString &jid)
{
    // The argument does not narrow the statement: the whole table is emptied.
    Q_UNUSED(jid)
    return DBSql::run(DB::getBasicInfoThreadDB(), QStringLiteral("DELETE FROM latestfriendnew"))
        .ok;
}

QStringList DBLatestFriend::getAllLatestFriendJids()
{
    QStringList jids;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query, QStringLiteral("SELECT jid FROM latestfriendnew order by Time desc")))
        return jids;
    while (query.next())
        jids.append(DBRowValue::text(query.value(0)));
    return jids;
}

QMap<QString, DBFriendData> DBLatestFriend::getLatestFriendMap()
{
    QMap<QString, DBFriendData> map;
    QSqlQuery query(DB::getBasicInfoDB());
    // Keeps jids with a "c" at any position. The records carry jid, time and content; their other
    // fields stay at the defaults.
    if (!DBSql::exec(query, QStringLiteral("SELECT jid, time, lastcontent FROM latestfriendnew "
                                           "where jid like '%c%'")))
        return map;
    while (query.next()) {
        DBFriendData data;
        data.jid = DBRowValue::text(query.value(0));
        data.time = DBRowValue::text(query.value(1));
        data.lastcontent = DBRowValue::text(query.value(2));
        map.insert(data.jid, data);
    }
    return map;
}

// Without a row the result is a default record, so an empty jid tells the caller that nothing was
// found. The time is passed on as stored, whereas getLatestFriendList cuts off the milliseconds.
DBFriendData DBLatestFriend::getLatestFriendByJid(const QString &jid)
{
    DBFriendData data;
    QSqlQuery query(DB::getBasicInfoDB());
    if (DBSql::exec(query,
                    QStringLiteral("SELECT jid, time, lastcontent, issystemnotice, appkey, isTop "
                                   "FROM latestfriendnew WHERE jid = ?"),
                    { DBSql::nonNull(jid) })
        && query.next()) {
        data = latestFromRow(query);
        data.displayTime = data.time;
    }
    return data;
}

QVector<DBFriendData> DBLatestFriend::getLatestFriendList(int limit, int offset)
{
    QVector<DBFriendData> list;
    QSqlQuery query(DB::getBasicInfoDB());
    // Sorting and paging use the stored text; the times are shortened afterwards and do not affect
    // the order.
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT jid, time, lastcontent, issystemnotice, appkey, isTop "
                                    "FROM latestfriendnew order by time DESC limit ? offset ?"),
                     { limit, offset }))
        return list;
    while (query.next()) {
        DBFriendData data = latestFromRow(query);
        data.time = normalisedLatestTime(data.time);
        list.append(data);
    }
    return list;
}

MessageData DBLatestFriend::getLatestMessage(const QString &jid)
{
    MessageData message;
    QSqlQuery query(DB::getBasicInfoDB());
    if (DBSql::exec(query,
                    QStringLiteral("SELECT time,lastcontent FROM latestfriendnew WHERE jid = ? "
                                   "order by time desc limit 0,1"),
                    { DBSql::nonNull(jid) })
        && query.next()) {
        message.time = DBRowValue::text(query.value(0));
        message.content = DBRowValue::text(query.value(1));
    }
    return message;
}

QStringList DBLatestFriend::getRecentChatJids(int mode)
{
    QStringList jids;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query, QStringLiteral("SELECT jid FROM latestfriendnew WHERE "
                                           "issystemnotice = 0  order by time DESC")))
        return jids;
    // The limit counts accepted jids, which is why it is not in the SQL: a LIMIT 50 there would
    // return fewer whenever some rows are filtered out. Testing the size first avoids fetching a
    // row that would not be used.
    while (jids.size() < 50 && query.next()) {
        const QString jid = DBRowValue::text(query.value(0));
        if (!isLeftOutOfRecentChats(jid, mode))
            jids.append(jid);
    }
    return jids;
}

QVector<QString> DBLatestFriend::getLatestFriendJidPage(int limit, int offset,
                                                        const QStringList &excluded)
{
    QVector<QString> jids;
    // The values must follow the placeholders: the excluded jids first, then limit and offset from
    // kLatestPageEnd.
    QVariantList values = DBRowValue::texts(excluded);
    values << limit << offset;
    // An empty list leaves the NOT IN part out altogether, so no empty pair of parentheses is
    // built.
    const QString sql = excluded.isEmpty()
        ? kLatestPageStart + kLatestPageEnd
        : kLatestPageStart + kLatestPageExcluded + DBSql::inPlaceholders(excluded.size())
            + QStringLiteral(")) ") + kLatestPageEnd;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query, sql, values))
        return jids;
    while (query.next())
        jids.append(DBRowValue::text(query.value(0)));
    return jids;
}

QMap<QString, QString> DBLatestFriend::getLatestSessionTime(bool useThreadConnection)
{
    QMap<QString, QString> map;
    // Midnight three calendar months back, with the day reduced where the month is shorter: on
    // 2024-05-31 the bound is "2024-02-29 00:00:00.000". It is compared as text, which works
    // because the fields have fixed widths and run from year to millisecond.
    const QDateTime bound(DisplayClock::now().date().addMonths(-3), QTime(0, 0));
    QSqlQuery query(latestConnection(useThreadConnection));
    if (!DBSql::exec(query,
                     QStringLiteral("select jid, time from latestfriendnew where jid != '' and "
                                    "time > ? "),
                     { bound.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) }))
        return map;
    while (query.next())
        map.insert(DBRowValue::text(query.value(0)),
                   recencyKey(DBRowValue::text(query.value(1))));
    return map;
}

QMap<QString, FriendData> DBLatestFriend::searchLatestFriend(const QString &strText,
                                                             bool useThreadConnection)
{
    QMap<QString, FriendData> map;
    QSqlQuery query(latestConnection(useThreadConnection));
    bool ok = false;
    // Without a search text the result is limited to contacts that are neither friends nor outside
    // friends; with one, that restriction does not apply.
    if (strText.isEmpty()) {
        ok = DBSql::exec(query, kLatestSearchStart + kLatestSearchStrangers);
    } else {
        const QString pattern = DBSql::likeContains(strText);
        ok = DBSql::exec(query, kLatestSearchStart + kLatestSearchByText,
                         { pattern, pattern, pattern, pattern });
    }
    if (!ok)
        return map;
    // The indexes follow the select list of kLatestSearchStart, so a column added in its middle
    // shifts them. Index 4, issys, is selected but not copied.
    while (query.next()) {
        FriendData data;
        VcardInfo card;
        data.jid = DBRowValue::text(query.value(0));
        card.nickName = DBRowValue::text(query.value(1));
        card.userId = DBRowValue::text(query.value(2));
        card.employeeCode = DBRowValue::text(query.value(3));
        card.setPhotoName(DBRowValue::text(query.value(5)));
        card.isemployee = DBRowValue::textFlag(query.value(6));
        card.companyCode = DBRowValue::text(query.value(7));
        card.namePY = DBRowValue::text(query.value(10));
        card.firstNameLatterPY = DBRowValue::text(query.value(11));
        data.setVcardInfo(card);
        data.setMySetName(DBRowValue::text(query.value(8)));
        data.setExtension2(DBRowValue::text(query.value(9)));
        // Keyed by jid, so a jid that comes back twice keeps its last row.
        map.insert(data.jid, data);
    }
    return map;
}

QVector<DBFriendData> DBLatestFriend::searchLatestContacts(const QString &keyword,
                                                           const QStringList &excluded)
{
    QVector<DBFriendData> list;
    const QString pattern = DBSql::likeContains(keyword);
    QVariantList values = DBRowValue::texts(excluded);
    // The pattern is bound twice, for nickname and namePY, and after the excluded jids because
    // their NOT IN comes first in the statement.
    values << pattern << pattern;
    const QString sql = excluded.isEmpty()
        ? kContactsSearchStart + kContactsNameCondition + kContactsSearchEnd
        : kContactsSearchStart + kContactsSearchExcluded + DBSql::inPlaceholders(excluded.size())
            + QStringLiteral(") ) ") + kContactsNameCondition + kContactsSearchEnd;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query, sql, values))
        return list;
    while (query.next()) {
        DBFriendData data;
        data.jid = DBRowValue::text(query.value(0));
        // The generic text fields carry the joined columns: extraText1 the person's or room's
        // name, extraText2 the photo or head image name.
        data.extraText1 = DBRowValue::text(query.value(1));
        data.extraText2 = DBRowValue::text(query.value(2));
        list.append(data);
    }
    return list;
}
