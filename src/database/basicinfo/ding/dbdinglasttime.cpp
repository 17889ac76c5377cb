/*
 * Keeps a single time value in `dingmsglasttime` under the fixed key "all_dingsession".
 * saveLastTime has to put the row in before updateLastTime has anything to change, since an UPDATE
 * creates no row. All three methods must use the same key text, or the reader would miss what the
 * writers stored.
 */
#include "basicinfo/ding/dbdinglasttime.h"

#include "core/db.h"
#include "core/dbsql.h"
#include "log/clogmanger.h"

#include <QSqlQuery>

void DBDingLastTime::saveLastTime(const QString &strLastTime)
{
    const DBSql::Result result = DBSql::run(
        DB::getBasicInfoThreadDB(),
        QStringLiteral("INSERT INTO dingmsglasttime (sessionId, lastTime) VALUES (?, ?)"),
        { QStringLiteral("all_dingsession"), strLastTime });
    // The text names the session rows' writer, as the log has always had it.
    if (!result.ok)
        IMLOG_ERROR << "DBLastTime::saveLastTime(),ERROR:保存最后一次时间失败.strLastTime="
                    << strLastTime << QStringLiteral("，数据库错误:") << result.error.text();
}

void DBDingLastTime::updateLastTime(const QString &strLastTime)
{
    const DBSql::Result result = DBSql::run(
        DB::getBasicInfoThreadDB(),
        QStringLiteral("UPDATE dingmsglasttime SET lastTime = ? WHERE sessionId = ?"),
        { strLastTime, QStringLiteral("all_dingsession") });
    if (!result.ok)
        IMLOG_ERROR << "DBDingLastTime::updateLastTime(),ERROR:更新时间信息失败.strLastTime="
                    << strLastTime << QStringLiteral("，数据库错误:") << result.error.text();
}

QString DBDingLastTime::getLastTime()
{
    QSqlQuery query(DB::getBasicInfoDB());
    QString lastTime;
    // A failed query, a missing row and a stored empty time all leave `lastTime` empty, so the
    // caller sees "-1" for each of them.
    if (DBSql::exec(query, QStringLiteral("SELECT lastTime FROM dingmsglasttime WHERE sessionId = ?"),
                    { QStringLiteral("all_dingsession") })
        && query.next())
        lastTime = query.value(0).toString();
    return lastTime.isEmpty() ? QStringLiteral("-1") : lastTime;
}
