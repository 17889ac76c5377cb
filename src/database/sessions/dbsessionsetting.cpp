/*
 * Stores two flags for each session, pinned on top and no hints, in one row per session. Saving
 * looks for the row and either inserts it or goes on to the update, and an update with both flags
 * off deletes the row. Writers use the calling thread's connection and report no result; failed
 * inserts and deletes are logged. Readers use DBSession::getDB and treat a session without a row
 * as one with default settings.
 */
#include "sessions/dbsessionsetting.h"

#include "core/dbrowvalue.h"
#include "core/dbsql.h"
#include "log/clogmanger.h"
#include "sessions/dbsession.h"

#include <QSqlQuery>

namespace {

const QString kSettingDatabaseError = QStringLiteral("，数据库错误:");

bool settingStored(const QSqlDatabase &db, const QString &sessionJid)
{
    QSqlQuery query(db);
    return DBSql::exec(query, QStringLiteral("SELECT 1 FROM sessionsetting WHERE sessionJid = ?"),
                       { sessionJid })
        && query.next();
}

// Takes the connection on which the caller has just looked for the row. A failure ends in the log
// and isn't passed back.
void insertSetting(const QSqlDatabase &db, const SessionSettingData &data)
{
    const DBSql::Result result
        = DBSql::run(db,
                     QStringLiteral("INSERT INTO sessionsetting (sessionJid, isTop, isNotHint) "
                                    "VALUES(?, ?, ?)"),
                     { data.sessionJid, DBRowValue::letterFlag(data.isTop),
                       DBRowValue::letterFlag(data.isNotHint) });
    if (!result.ok)
        IMLOG_ERROR << "DBSessionSetting::saveSettingData(),ERROR:保存会话设置信息.sessionJid="
                    << data.sessionJid << kSettingDatabaseError << result.error.text();
}

SessionSettingData settingFromRow(const QSqlQuery &query)
{
    SessionSettingData data;
    // Both SELECTs that use this list the id, isTop and isNotHint in this order. The flags are
    // stored as letters and read with isLetterT, the counterpart of letterFlag.
    data.sessionJid = query.value(0).toString();
    data.isTop = DBRowValue::isLetterT(query.value(1));
    data.isNotHint = DBRowValue::isLetterT(query.value(2));
    return data;
}

} // namespace

void DBSessionSetting::saveSettingData(const SessionSettingData &settingData)
{
    if (settingData.sessionJid.isEmpty())
        return;
    const QSqlDatabase db = DBSession::getThreadDB();
    // An existing row goes through updateSettingData, which removes it when both flags are off. A
    // session without a row is inserted with its flags as they are, even with both off.
    if (settingStored(db, settingData.sessionJid))
        updateSettingData(settingData);
    else
        insertSetting(db, settingData);
}

void DBSessionSetting::updateSettingData(const SessionSettingData &sessionSettingData)
{
    if (sessionSettingData.sessionJid.isEmpty())
        return;
    // Both flags off is expressed by having no row. With pin on and no hints off the row stays and
    // is updated; once the pin goes too, it is deleted.
    if (!sessionSettingData.isTop && !sessionSettingData.isNotHint) {
        deleteSessionSetting(sessionSettingData.sessionJid);
        return;
    }
    const QSqlDatabase db = DBSession::getThreadDB();
    // Looked up again although saveSettingData may just have done so, because this method can also
    // be called directly. For a session without a row the UPDATE would succeed and store nothing,
    // so the row is inserted.
    if (settingStored(db, sessionSettingData.sessionJid))
        DBSql::run(db,
                   QStringLiteral("UPDATE sessionsetting SET isTop = ?, isNotHint = ? WHERE "
                                  "sessionJid = ?"),
                   { DBRowValue::letterFlag(sessionSettingData.isTop),
                     DBRowValue::letterFlag(sessionSettingData.isNotHint),
                     sessionSettingData.sessionJid });
    else
        insertSetting(db, sessionSettingData);
}

void DBSessionSetting::deleteSessionSetting(const QString &strSessionJid)
{
    if (strSessionJid.isEmpty())
        return;
    const QSqlDatabase db = DBSession::getThreadDB();
    // Nothing stored means nothing to delete, which is the usual case when both flags are off for
    // a session that never had settings.
    if (!settingStored(db, strSessionJid))
        return;
    const DBSql::Result result = DBSql::run(
        db, QStringLiteral("DELETE FROM sessionsetting WHERE sessionJid = ?"), { strSessionJid });
    if (!result.ok)
        IMLOG_ERROR << "DBSessionSetting::deleteSessionSetting(),ERROR:保存会话设置信息.sessionJid="
                    << strSessionJid << kSettingDatabaseError << result.error.text();
}

bool DBSessionSetting::hasSessionSetting()
{
    QSqlQuery query(DBSession::getDB());
    return DBSql::exec(query, QStringLiteral("SELECT 1 FROM sessionsetting LIMIT 1"))
        && query.next();
}

QMap<QString, SessionSettingData> DBSessionSetting::getAllSessionSetting()
{
    QMap<QString, SessionSettingData> settings;
    QSqlQuery query(DBSession::getDB());
    if (DBSql::exec(query,
                    QStringLiteral("SELECT sessionJid, isTop, isNotHint FROM "
                                   "sessionsetting"))) {
        while (query.next()) {
            const SessionSettingData data = settingFromRow(query);
            // sessionJid is the primary key, so no row overwrites another in the map. Sessions
            // without a row are absent from it.
            settings.insert(data.sessionJid, data);
        }
    }
    return settings;
}

SessionSettingData DBSessionSetting::getSessionSetting(const QString &strSessionJid)
{
    if (strSessionJid.isEmpty())
        return SessionSettingData();
    QSqlQuery query(DBSession::getDB());
    if (DBSql::exec(query,
                    QStringLiteral("SELECT sessionJid, isTop, isNotHint FROM sessionsetting WHERE "
                                   "sessionJid = ?"),
                    { strSessionJid })
        && query.next())
        return settingFromRow(query);
    // The default record doesn't carry the id that was asked for. A session without a row and a
    // failed query look the same here.
    return SessionSettingData();
}

QStringList DBSessionSetting::getNotHintSessionList()
{
    QStringList ids;
    QSqlQuery query(DBSession::getDB());
    // The filter runs in SQL on the stored letter, so 'T' has to stay in step with what letterFlag
    // writes and isLetterT accepts. A row with NULL in isNotHint isn't matched.
    if (DBSql::exec(query,
                    QStringLiteral("SELECT sessionJid FROM sessionsetting WHERE isNotHint "
                                   "= 'T'")))
        while (query.next())
            ids << query.value(0).toString();
    return ids;
}
