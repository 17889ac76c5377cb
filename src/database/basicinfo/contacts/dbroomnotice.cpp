/*
 * Keeps one notice row per room in the roomnotice table and reads it back. Writing goes through
 * the thread's connection and looks for the room's row first, then updates or inserts. Reading
 * goes through the main connection: whole notices pass through readNotice, which leaves the room
 * jid to its caller, and single columns through firstNoticeValue. A failed query reads the same as
 * a room without a notice.
 */
#include "basicinfo/contacts/dbroomnotice.h"

#include "core/db.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The stored columns by name; the room jid is the caller's business.
void readNotice(const QSqlQuery &query, NoticeData &notice)
{
    // Values are taken by column name, so the two SELECT statements that feed this may order their
    // columns differently.
    const QSqlRecord record = query.record();
    notice.noticeId = record.value(QStringLiteral("noticeid")).toString();
    notice.title = record.value(QStringLiteral("noticetitle")).toString();
    notice.content = record.value(QStringLiteral("noticecontent")).toString();
    // Whatever non-zero value is stored, the record gets exactly 1.
    notice.readStatus = DBRowValue::nonZero(record.value(QStringLiteral("readstatus"))) ? 1 : 0;
    notice.userId = record.value(QStringLiteral("userid")).toString();
    // The column is text; a text that is not a number becomes 0.
    notice.updateTime = record.value(QStringLiteral("updatetime")).toLongLong();
    notice.modifier = record.value(QStringLiteral("modifier")).toString();
}

// `found` must not be null, as it is written without a test. It separates a missing row from an
// empty value.
QString firstNoticeValue(const QString &sql, const QString &roomJid, bool *found)
{
    QSqlQuery query(DB::getBasicInfoDB());
    *found = DBSql::exec(query, sql, { DBSql::nonNull(roomJid) }) && query.next();
    return *found ? query.value(0).toString() : QString();
}

} // namespace

bool DBRoomNotice::saveRoomNotice(const QString &roomJid, const NoticeData &notice)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    QSqlQuery query(db);
    // Only the existence of a row matters here. The room jid is the table's primary key, so a
    // second INSERT for a known room would be refused.
    const bool known = DBSql::exec(query, QStringLiteral("SELECT * FROM roomnotice WHERE roomjid = ?"),
                                   { DBSql::nonNull(roomJid) })
        && query.next();
    // Releases the SELECT before the same query object runs the write.
    query.finish();
    // Any non-zero status is passed on as true, so a 5 is stored like a 1.
    const QString readStatus = DBRowValue::flagText(notice.readStatus != 0);
    const QString updateTime = QString::number(notice.updateTime);
    if (known)
        return DBSql::exec(query,
                           QStringLiteral("UPDATE roomnotice SET  noticeid = ?, noticetitle = ?, "
                                          "noticecontent = ?, readstatus = ?, userid = ?, "
                                          "updatetime = ?, modifier = ? WHERE roomjid = ?"),
                           { DBSql::nonNull(notice.noticeId), DBSql::nonNull(notice.title),
                             DBSql::nonNull(notice.content), readStatus,
                             DBSql::nonNull(notice.userId), updateTime,
                             DBSql::nonNull(notice.modifier), DBSql::nonNull(roomJid) });
    return DBSql::exec(query,
                       QStringLiteral("INSERT INTO roomnotice(roomjid , noticeid, noticetitle, "
                                      "noticecontent, readstatus, userid , updatetime, modifier) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                       { roomJid, notice.noticeId, notice.title, notice.content, readStatus,
                         notice.userId, updateTime, notice.modifier });
}

// The map is keyed by the stored room jid, which this method reads itself because readNotice does
// not.
QMap<QString, NoticeData> DBRoomNotice::getAllRoomNotices()
{
    QMap<QString, NoticeData> map;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query, QStringLiteral("SELECT roomjid, noticeid, noticetitle, noticecontent, "
                                           "readstatus, userid, updatetime, modifier FROM "
                                           "roomnotice")))
        return map;
    while (query.next()) {
        NoticeData notice;
        notice.roomJid = query.record().value(QStringLiteral("roomjid")).toString();
        readNotice(query, notice);
        map.insert(notice.roomJid, notice);
    }
    return map;
}

NoticeData DBRoomNotice::getRoomNotice(const QString &roomJid)
{
    NoticeData notice;
    QSqlQuery query(DB::getBasicInfoDB());
    if (DBSql::exec(query,
                    QStringLiteral("SELECT noticeid, noticetitle, noticecontent, readstatus, "
                                   "userid, updatetime, modifier FROM roomnotice WHERE roomJid = ?"),
                    { DBSql::nonNull(roomJid) })
        && query.next()) {
        // The query does not fetch the jid, so it is set from the argument, and only when a row
        // was found. An empty roomJid in the result therefore marks a room without a notice,
        // provided the argument was not empty.
        notice.roomJid = roomJid;
        readNotice(query, notice);
    }
    return notice;
}

QString DBRoomNotice::getNoticeId(const QString &roomJid)
{
    bool found = false;
    return firstNoticeValue(QStringLiteral("SELECT noticeid FROM roomnotice WHERE roomJid = ?"),
                            roomJid, &found);
}

bool DBRoomNotice::getReadStatus(const QString &roomJid)
{
    bool found = false;
    const QString status = firstNoticeValue(
        QStringLiteral("SELECT readstatus FROM roomnotice WHERE roomJid = ?"), roomJid, &found);
    // An empty or non-numeric status parses as 0 and so counts as unread.
    return found && status.toLongLong() != 0;
}
