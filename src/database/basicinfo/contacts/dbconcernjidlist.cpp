#include "basicinfo/contacts/dbconcernjidlist.h"

#include "core/db.h"
#include "core/dbsql.h"
#include "log/clogmanger.h"

#include <QSqlQuery>

namespace {

QString readColumn(const QString &sql, const QString &uid)
{
    QSqlQuery query(DB::getBasicInfoDB());
    if (DBSql::exec(query, sql, { DBSql::nonNull(uid) }) && query.next())
        return query.value(0).toString();
    return QString();
}

} // namespace

QString DBConcernJidList::getConcernJids(const QString &uid)
{
    return readColumn(QStringLiteral("SELECT concernjids FROM myconcernjidlist WHERE uid = ?"),
                      uid);
}

QString DBConcernJidList::getVersion(const QString &uid)
{
    const QString version
        = readColumn(QStringLiteral("SELECT version FROM myconcernjidlist WHERE uid = ?"), uid);
    return version.isEmpty() ? QStringLiteral("0") : version;
}

void DBConcernJidList::saveTimeAndJids(const QString &uid, const QString &version,
                                       const QString &jids)
{
    const DBSql::Result result = DBSql::run(
        DB::getBasicInfoDB(),
        QStringLiteral("INSERT INTO myconcernjidlist (uid, version, concernjids) VALUES (?, ?, ?)"),
        { DBSql::nonNull(uid), version, jids });
    if (!result.ok)
        IMLOG_ERROR << "DBConcernJidList::saveTimeAndJids(),ERROR:保存最后一次时间失败.strLastTime="
                    << version << QStringLiteral("，数据库错误:") << result.error.text();
}

void DBConcernJidList::updateTimeAndJids(const QString &uid, const QString &version,
                                         const QString &jids)
{
    IMLOG_INFO << "enter DBConcernJidList::updateTimeAndJids(),strLastTime= " << version;
    const DBSql::Result result = DBSql::run(
        DB::getBasicInfoThreadDB(),
        QStringLiteral("UPDATE myconcernjidlist SET version = ?, concernjids = ? WHERE uid = ?"),
        { version, jids, DBSql::nonNull(uid) });
    if (!result.ok)
        IMLOG_ERROR << "DBConcernJidList::updateTimeAndJids(),ERROR:更新时间信息失败.strVersion="
                    << version << QStringLiteral("，数据库错误:") << result.error.text();
}
