#include "sessions/dbunreadsession.h"

#include "core/dbbatch.h"
#include "core/dbsql.h"
#include "log/clogmanger.h"
#include "sessions/dbsession.h"

#include <QSqlQuery>

namespace {

const QString kInsertUnread
    = QStringLiteral("INSERT INTO message_unread_session (sessionId) VALUES (?)");
const QString kUnreadDatabaseError = QStringLiteral("，数据库错误:");

} // namespace

void DBUnreadSession::saveUnreadSession(const QString &strSessionId)
{
    const DBSql::Result result
        = DBSql::run(DBSession::getThreadDB(), kInsertUnread, { DBSql::nonNull(strSessionId) });
    if (!result.ok)
        IMLOG_ERROR << "DBUnreadSession::saveUnreadSession(),ERROR:保存消息区间失败.sessionId="
                    << strSessionId << kUnreadDatabaseError << result.error.text();
}

void DBUnreadSession::saveUnreadSessionList(const QStringList &listSessionId)
{
    const QSqlDatabase db = DBSession::getThreadDB();
    DBBatch batch(db, QStringLiteral("DBUnreadSession::saveUnreadSessionList"));
    QSqlQuery query(db);
    for (const QString &id : listSessionId) {
        if (!batch.ok())
            break;
        DBSql::exec(query, kInsertUnread, { DBSql::nonNull(id) });
        query.finish();
    }
}

void DBUnreadSession::deleteUnreadSession(const QString &strSessionId)
{
    const DBSql::Result result
        = DBSql::run(DBSession::getThreadDB(),
                     QStringLiteral("delete from message_unread_session where sessionId = ?"),
                     { DBSql::nonNull(strSessionId) });
    if (!result.ok)
        IMLOG_ERROR << "DBUnreadSession::deleteUnreadSession(),ERROR:删除区间信息失败.sessionId="
                    << strSessionId << kUnreadDatabaseError << result.error.text();
}

void DBUnreadSession::clearUnreadSession()
{
    const DBSql::Result result = DBSql::run(DBSession::getThreadDB(),
                                            QStringLiteral("delete from message_unread_session"));
    if (!result.ok)
        IMLOG_ERROR << "DBUnreadSession::clearUnreadSession(),ERROR:清除区间信息失败."
                    << ",数据库错误:" << result.error.text();
}

QStringList DBUnreadSession::getUnreadSessionList()
{
    QStringList ids;
    QSqlQuery query(DBSession::getDB());
    if (DBSql::exec(query, QStringLiteral("SELECT sessionId FROM message_unread_session")))
        while (query.next())
            ids << query.value(0).toString();
    return ids;
}
