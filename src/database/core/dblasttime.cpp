/*
 * Keeps time marks and version numbers as text in "last_time" rows, one fixed key for each value.
 * The public methods pick a connection and a key and leave the rest to the helpers at the top:
 * readRow() does the lookup, and readMark(), rowExists() and readVersion() each turn its answer
 * into their own default. Writers of the other keys go through saveRow(), which looks the row up
 * before it writes; "all_session" instead has a separate insert and update, so its caller has to
 * insert before it updates. Write failures are logged, and of the public methods only
 * insertAllSession() also returns them.
 */
#include "core/dblasttime.h"

#include "core/db.h"
#include "core/dbsql.h"
#include "log/clogmanger.h"
#include "sessions/dbsession.h"
#include "urgent/dbduumsg.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// These texts are the sessionId values in files already written: with another spelling the old row
// is no longer found and its value reads as the default.
const char kAllSession[] = "all_session";
const char kSessionSet[] = "session_set";
const char kGroupTimestamp[] = "group_timestamp";
const char kMyBlackListVersion[] = "myBlackList_version";
const char kMyFavRoomsVersion[] = "myFavRooms_version";
const char kMyDuuMsgVersion[] = "myDuuMsg_version";

const QString kDatabaseError = QStringLiteral("，数据库错误:");

// The stored text of a row; `found` tells whether the row exists.
QString readRow(const QSqlDatabase &db, const char *key, bool *found)
{
    // A failed query and a missing row both leave `found` false; a row that holds NULL or an empty
    // text sets it true and gives an empty text.
    QSqlQuery query(db);
    *found
        = DBSql::exec(query, QStringLiteral("SELECT lastTime FROM last_time WHERE sessionId = ?"),
                      { QString::fromLatin1(key) })
        && query.next();
    return *found ? query.value(0).toString() : QString();
}

// Looks only at the text, not at `found`: no row, a failed query and a stored empty text all give
// "-1".
QString readMark(const QSqlDatabase &db, const char *key)
{
    bool found = false;
    const QString mark = readRow(db, key, &found);
    return mark.isEmpty() ? QStringLiteral("-1") : mark;
}

// A row with an empty mark exists here, though readMark() gives "-1" for it.
bool rowExists(const QSqlDatabase &db, const char *key)
{
    bool found = false;
    readRow(db, key, &found);
    return found;
}

// The whole text has to be a number: "42" gives 42, while "42a", an empty text or a number beyond
// 64 bits gives 0.
qint64 readVersion(const QSqlDatabase &db, const char *key)
{
    bool found = false;
    const QString text = readRow(db, key, &found);
    bool ok = false;
    const qint64 version = text.toLongLong(&ok);
    return ok ? version : 0;
}

// Updates the row when it exists, else inserts it.
bool saveRow(const QSqlDatabase &db, const char *key, const QString &value)
{
    const QString rowKey = QString::fromLatin1(key);
    // A lookup that failed counts as no row, so the INSERT is tried and its own result is
    // returned.
    if (rowExists(db, key))
        return DBSql::run(db,
                          QStringLiteral("UPDATE last_time SET lastTime = ? WHERE sessionId = ?"),
                          { value, rowKey })
            .ok;
    return DBSql::run(db,
                      QStringLiteral("INSERT INTO last_time (sessionId, lastTime) VALUES (?, ?)"),
                      { rowKey, value })
        .ok;
}

// A version row: its decimal text, saved; a failure logged with `errorText`.
void saveVersion(const QSqlDatabase &db, const char *key, qint64 version, const char *errorText)
{
    if (!saveRow(db, key, QString::number(version)))
        IMLOG_ERROR << errorText;
}

} // namespace

void DBLastTime::saveLastTime(const QString &strLastTime)
{
    insertAllSession(DBSession::getThreadDB(), strLastTime);
}

bool DBLastTime::insertAllSession(const QSqlDatabase &db, const QString &strLastTime)
{
    const DBSql::Result result
        = DBSql::run(db, QStringLiteral("INSERT INTO last_time (sessionId, lastTime) VALUES (?, ?)"),
                     { QString::fromLatin1(kAllSession), strLastTime });
    if (!result.ok)
        IMLOG_ERROR << "DBLastTime::saveLastTime(),ERROR:保存最后一次时间失败.strLastTime="
                    << strLastTime << kDatabaseError << result.error.text();
    return result.ok;
}

void DBLastTime::updateLastTime(const QString &strLastTime)
{
    IMLOG_INFO << "enter DBLastTime::updateLastTime(),strLastTime= " << strLastTime;
    // To SQLite an UPDATE that matches no row is a success, so `ok` does not tell that a row was
    // there; isExistAllSession() does.
    const DBSql::Result result
        = DBSql::run(DBSession::getThreadDB(),
                     QStringLiteral("UPDATE last_time SET lastTime = ? WHERE sessionId = ?"),
                     { strLastTime, QString::fromLatin1(kAllSession) });
    if (!result.ok)
        IMLOG_ERROR << "DBLastTime::updateLastTime(),ERROR:更新时间信息失败.strLastTime="
                    << strLastTime << kDatabaseError << result.error.text();
}

QString DBLastTime::getAllSessionLastTime()
{
    return readMark(DBSession::getDB(), kAllSession);
}

void DBLastTime::updateLatestSessionSettingTime(const QString &strLatestTime)
{
    if (!saveRow(DBSession::getThreadDB(), kSessionSet, strLatestTime))
        IMLOG_ERROR << "update sessionSet error";
}

QString DBLastTime::getSessionSetTime()
{
    return readMark(DBSession::getDB(), kSessionSet);
}

bool DBLastTime::isExistAllSession()
{
    return rowExists(DBSession::getDB(), kAllSession);
}

bool DBLastTime::isExistSessionSet()
{
    return rowExists(DBSession::getDB(), kSessionSet);
}

void DBLastTime::updateLatestGroupTime(const QString &strLatestTime)
{
    if (!saveRow(DB::getBasicInfoThreadDB(), kGroupTimestamp, strLatestTime))
        IMLOG_ERROR << "DBLastTime::updateLatestGroupTime error";
}

QString DBLastTime::getGroupTimestamp()
{
    return readMark(DB::getBasicInfoDB(), kGroupTimestamp);
}

bool DBLastTime::isExistGroupTimestamp()
{
    return rowExists(DB::getBasicInfoDB(), kGroupTimestamp);
}

// The number replaces the stored one without a comparison: 5 saved over 9 leaves 5.
void DBLastTime::saveMyBlackListVersion(qint64 nVersion)
{
    saveVersion(DB::getBasicInfoThreadDB(), kMyBlackListVersion, nVersion,
                "DBLastTime::saveMyBlackListVersion error");
}

qint64 DBLastTime::getMyBlackListVersion()
{
    return readVersion(DB::getBasicInfoDB(), kMyBlackListVersion);
}

void DBLastTime::saveMyFavRoomsVersion(qint64 nVersion)
{
    saveVersion(DB::getBasicInfoThreadDB(), kMyFavRoomsVersion, nVersion,
                "DBLastTime::saveMyFavRoomsVersion error");
}

qint64 DBLastTime::getMyFavRoomsVersion()
{
    return readVersion(DB::getBasicInfoDB(), kMyFavRoomsVersion);
}

void DBLastTime::saveMyDuuMsgVersion(qint64 nVersion)
{
    saveVersion(DBDuuMsg::getDuuReadDB(), kMyDuuMsgVersion, nVersion,
                "DBLastTime::saveMyDuuMsgVersion error");
}

// A 0 can be a stored 0 as well as a missing or unreadable row.
qint64 DBLastTime::getMyDuuMsgVersion()
{
    return readVersion(DBDuuMsg::getDuuReadDB(), kMyDuuMsgVersion);
}
