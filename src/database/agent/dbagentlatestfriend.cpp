/*
 * Keeps one row per customer in latestFriend, with profile, last message and service times. The
 * save methods ask isLatestFriendExist and then insert a row or pass the record to the matching
 * update method. An update writes its main columns first and leaves the times to
 * updateLatestFriendTimes, which writes one of them at most. Writes go through writeLatestFriend,
 * which logs a failure but does not report it to the caller. The readers that return whole records
 * share one column list and one row mapper.
 */
#include "agent/dbagentlatestfriend.h"

#include "agent/dbagentmessage.h"
#include "core/dbbatch.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"
#include "core/displayclock.h"
#include "log/clogmanger.h"
#include "records/contacts/dbagentlatestfrienddata.h"
#include "records/messages/messagedata.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {

// latestFriendFromRow reads these columns by position, so the two must change together.
const QString kLatestFriendColumns = QStringLiteral(
    "SELECT uid, name, icon, endTime, startTime, msgTime, content, employeeNumber FROM "
    "latestFriend");

// Runs a write; on failure logs `text`, the uid and the driver's error.
void writeLatestFriend(const QString &sql, const QVariantList &values, const QString &text,
                       const QString &uid)
{
    // The outcome stops here: the methods above this helper return nothing, so a failed write
    // shows only in the log.
    const DBSql::Result result = DBSql::run(DBAgentMessage::getAgentDB(), sql, values);
    if (!result.ok)
        IMLOG_ERROR << text + uid + QStringLiteral("，数据库错误:") + result.error.text();
}

// Expects the query to stand on a row, selected with kLatestFriendColumns.
DBAgentLatestFriendData latestFriendFromRow(const QSqlQuery &query)
{
    DBAgentLatestFriendData data;
    data.uid = DBRowValue::text(query.value(0));
    data.name = DBRowValue::text(query.value(1));
    data.icon = DBRowValue::text(query.value(2));
    data.endTime = DBRowValue::text(query.value(3));
    data.startTime = DBRowValue::text(query.value(4));
    data.msgTime = DBRowValue::text(query.value(5));
    data.content = DBRowValue::text(query.value(6));
    data.employeeNumber = DBRowValue::text(query.value(7));
    return data;
}

// A record carries either a new start or a new end of the service.
void updateLatestFriendTimes(const DBAgentLatestFriendData &friendData)
{
    // The start wins: a record holding both times has only its start written, and one holding
    // neither changes no time.
    if (!friendData.startTime.isEmpty())
        DBAgentLatestFriend::updateStartTime(friendData.uid, friendData.startTime);
    else if (!friendData.endTime.isEmpty())
        DBAgentLatestFriend::updateEndTime(friendData.uid, friendData.endTime);
}

} // namespace

void DBAgentLatestFriend::saveLatestFriend(const DBAgentLatestFriendData &friendData)
{
    // An empty uid never counts as existing, so such a record takes the insert path.
    if (isLatestFriendExist(friendData.uid)) {
        updateLatestFriend(friendData);
        return;
    }
    // The insert stores both times as they come, whereas the update path above writes the start or
    // the end, not both.
    writeLatestFriend(
        QStringLiteral("INSERT INTO latestFriend (uid, name, icon, endTime, "
                       "startTime, msgTime, content, employeeNumber) VALUES (?, ?, "
                       "?, ?, ?, ?, ?, ?)"),
        DBRowValue::texts({ friendData.uid, friendData.name, friendData.icon, friendData.endTime,
                            friendData.startTime, friendData.msgTime, friendData.content,
                            friendData.employeeNumber }),
        QStringLiteral("DBAgentLatestFriend::saveLatestFriend(),ERROR:"
                       "保存最近联系人信息失败.userId="),
        friendData.uid);
}

void DBAgentLatestFriend::batchSaveLatestFriendMessage(
    const QVector<DBAgentLatestFriendData> &listFriendData)
{
    // The last argument is true only for two or more records; a single record is passed as not
    // needing the transaction.
    DBBatch batch(DBAgentMessage::getAgentDB(),
                  QStringLiteral("DBAgentLatestFriend::batchSaveLatestFriendMessage"),
                  listFriendData.size() > 1);
    for (const DBAgentLatestFriendData &friendData : listFriendData) {
        // Checked before each record, so nothing further is written once the batch has stopped
        // being ok.
        if (!batch.ok())
            break;
        saveLatestFriendMessage(friendData);
    }
    // Reached on all paths, also after an early break and for an empty list.
    batch.commit();
}

void DBAgentLatestFriend::updateLatestFriendInfo(const QString &strUserId, const QString &strName,
                                                 const QString &strIconPath,
                                                 const QString &strEmployeeNumber)
{
    // Overwrites the three profile columns even with empty values and leaves message and times
    // alone. Without a row for the uid the statement matches nothing, and no row is made.
    writeLatestFriend(QStringLiteral("UPDATE latestFriend SET name=?, icon=?, employeeNumber=? "
                                     "WHERE uid = ?"),
                      DBRowValue::texts({ strName, strIconPath, strEmployeeNumber, strUserId }),
                      QStringLiteral("DBAgentLatestFriend::updateLatestFriendInfo(),ERROR:"
                                     "更新最近联系人失败.uid="),
                      strUserId);
}

void DBAgentLatestFriend::saveLatestFriendMessage(const DBAgentLatestFriendData &friendData)
{
    if (isLatestFriendExist(friendData.uid)) {
        updateLatestFriendMessage(friendData);
        return;
    }
    // Name, icon and employeeNumber are left out, so a later updateLatestFriendInfo or
    // saveLatestFriend has to supply them.
    writeLatestFriend(QStringLiteral("INSERT INTO latestFriend (uid, endTime, startTime, msgTime, "
                                     "content) VALUES (?, ?, ?, ?, ?)"),
                      DBRowValue::texts({ friendData.uid, friendData.endTime, friendData.startTime,
                                          friendData.msgTime, friendData.content }),
                      QStringLiteral("DBAgentLatestFriend::saveLatestFriendMessage(),ERROR:"
                                     "保存最近联系人消息失败.userId="),
                      friendData.uid);
}

void DBAgentLatestFriend::updateLatestFriend(const DBAgentLatestFriendData &friendData)
{
    // The two time columns are kept out of this statement because an empty value here would
    // replace the stored one. The other columns have no such guard: an empty name or icon in the
    // record does overwrite.
    writeLatestFriend(
        QStringLiteral("UPDATE latestFriend SET name=?, icon=?, msgTime=?, "
                       "content=?, employeeNumber=? WHERE uid = ?"),
        DBRowValue::texts({ friendData.name, friendData.icon, friendData.msgTime,
                            friendData.content, friendData.employeeNumber, friendData.uid }),
        QStringLiteral("DBAgentLatestFriend::updateLatestFriend(),ERROR:"
                       "更新最近联系人失败.uid="),
        friendData.uid);
    updateLatestFriendTimes(friendData);
}

void DBAgentLatestFriend::updateLatestFriendMessage(const DBAgentLatestFriendData &friendData)
{
    // Touches only the message columns, so a record that carries no profile does not blank the
    // stored name, icon and employee number.
    writeLatestFriend(QStringLiteral("UPDATE latestFriend SET msgTime=?, content=? WHERE uid = ?"),
                      DBRowValue::texts({ friendData.msgTime, friendData.content, friendData.uid }),
                      QStringLiteral("DBAgentLatestFriend::updateLatestFriendMessage(),ERROR:"
                                     "更新最近联系人消息失败.uid="),
                      friendData.uid);
    updateLatestFriendTimes(friendData);
}

void DBAgentLatestFriend::updateStartTime(const QString &uid, const QString &startTime)
{
    // Writes the time it is given, empty or not; the guard against an empty one sits in
    // updateLatestFriendTimes.
    writeLatestFriend(QStringLiteral("UPDATE latestFriend SET startTime=? WHERE uid = ?"),
                      DBRowValue::texts({ startTime, uid }),
                      QStringLiteral("DBAgentLatestFriend::updateStartTime(),ERROR:"
                                     "更新最近联系人接入时间失败.uid="),
                      uid);
}

void DBAgentLatestFriend::updateEndTime(const QString &uid, const QString &endTime)
{
    // As with the start time, the check for an empty value is the caller's.
    writeLatestFriend(QStringLiteral("UPDATE latestFriend SET endTime=? WHERE uid = ?"),
                      DBRowValue::texts({ endTime, uid }),
                      QStringLiteral("DBAgentLatestFriend::updateEndTime(),ERROR:"
                                     "更新最近联系人结束时间失败.uid="),
                      uid);
}

bool DBAgentLatestFriend::isLatestFriendExist(const QString &uid)
{
    // An empty uid is answered without a query.
    if (uid.isEmpty())
        return false;
    // Looks through getAgentDB, the connection the writes use, since its answer decides between
    // insert and update.
    QSqlQuery query(DBAgentMessage::getAgentDB());
    return DBSql::exec(query, QStringLiteral("SELECT uid FROM latestFriend WHERE uid = ?"), { uid })
        && query.next();
}

DBAgentLatestFriendData DBAgentLatestFriend::getLatestFriend(const QString &uid)
{
    QSqlQuery query(DBAgentMessage::getAgentReadDB());
    // The space before the clause is needed, as the column list ends directly with the table name.
    if (DBSql::exec(query, kLatestFriendColumns + QStringLiteral(" where uid = ?"),
                    { DBSql::nonNull(uid) })
        && query.next())
        return latestFriendFromRow(query);
    return DBAgentLatestFriendData();
}

QVector<DBAgentLatestFriendData> DBAgentLatestFriend::getLatestFriendList(int nTimeType)
{
    QVector<DBAgentLatestFriendData> list;
    QSqlQuery query(DBAgentMessage::getAgentReadDB());
    // Times are compared as text, which gives time order for the year-first, fixed-width form that
    // getRangeStartTime returns. A customer without an end time is left out by the first
    // condition. The comparison is strict, so an end exactly at the range's midnight is not
    // listed. No order is requested for the rows.
    if (!DBSql::exec(query,
                     kLatestFriendColumns + QStringLiteral(" where endTime != '' and endTime > ?"),
                     { DBSql::nonNull(getRangeStartTime(nTimeType)) }))
        return list;
    while (query.next())
        list.append(latestFriendFromRow(query));
    return list;
}

MessageData DBAgentLatestFriend::getLastMessage(const QString &uid)
{
    MessageData message;
    QSqlQuery query(DBAgentMessage::getAgentReadDB());
    // uid is the table's primary key, so at most one row matches and the ordering has nothing to
    // choose between.
    if (DBSql::exec(query,
                    QStringLiteral("SELECT msgTime,content FROM latestFriend WHERE uid = ? order "
                                   "by msgTime desc limit 0,1"),
                    { DBSql::nonNull(uid) })
        && query.next()) {
        // Only these two fields are filled; without a row the caller gets a default MessageData.
        message.time = DBRowValue::text(query.value(0));
        message.content = DBRowValue::text(query.value(1));
    }
    return message;
}

QString DBAgentLatestFriend::getRangeStartTime(int nTimeType)
{
    const QDate today = DisplayClock::now().date();
    QDate start;
    switch (nTimeType) {
    case 0:
        start = today;
        break;
    case 1:
        // Six days back plus today makes seven calendar days: on the 10th the range starts on the
        // 4th.
        start = today.addDays(-6);
        break;
    case 2:
        // The extra day keeps the same day of last month out: on 15 June the range starts on 16
        // May. QDate shortens to the last day of a shorter month, so 31 March goes to the end of
        // February and then to 1 March.
        start = today.addMonths(-1).addDays(1);
        break;
    case 3:
        start = today.addMonths(-3).addDays(1);
        break;
    default:
        // Any non-empty endTime sorts after the empty string, so getLatestFriendList then returns
        // all customers with an end time.
        return QStringLiteral("");
    }
    return QDateTime(start, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}
