#include "dbdinglasttime.h"

#include "db.h"
#include "dbsql.h"
#include "log/clogmanger.h"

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
