/*
 * Keeps one version string per user for each of two image tables, cloudimgversion and
 * promotionimgversion. The public methods only pick a table's statement set and hand it to shared
 * helpers, which bind the current user's id as myjid. Reads and writes take their connections from
 * different DB getters. Saving is a plain INSERT and updating a plain UPDATE, with no fallback
 * between them, so the caller must choose the right one.
 */
#include "basicinfo/dbcloudimg.h"

#include "core/commonfun.h"
#include "core/db.h"
#include "core/dbsql.h"
#include "log/clogmanger.h"

#include <QSqlQuery>

namespace {

// The statements of one table, fixed text each.
struct VersionTable
{
    const char *select;
    const char *insert;
    // Binds version first and myjid second, the reverse of insert; swapping them would still run
    // but match the wrong row.
    const char *update;
    const char *insertError;
    const char *updateError;
};

const VersionTable kCloud = {
    "SELECT version FROM cloudimgversion WHERE myjid = ?",
    "INSERT INTO cloudimgversion (myjid, version) VALUES (?, ?)",
    "UPDATE cloudimgversion SET version = ? WHERE myjid = ?",
    "DBCloudImg::saveCloudImgVersion(),ERROR:保存strVersion失败.strVersion=",
    "DBCloudImg::updateCloudImgVersion(),ERROR:更新strVersion失败.strVersion=",
};

const VersionTable kPromotion = {
    "SELECT version FROM promotionimgversion WHERE myjid = ?",
    "INSERT INTO promotionimgversion (myjid, version) VALUES (?, ?)",
    "UPDATE promotionimgversion SET version = ? WHERE myjid = ?",
    "DBCloudImg::savePromotionImgVersion(),ERROR:保存strVersion失败.strVersion=",
    "DBCloudImg::updatePromotionImgVersion(),ERROR:更新strVersion失败.strVersion=",
};

// Without a signed-in user the row of the empty id is meant.
QString currentUser()
{
    return DBSql::nonNull(CommonFun::getCurrentUserId());
}

QString readVersion(const VersionTable &table)
{
    QSqlQuery query(DB::getBasicInfoDB());
    QString version;
    if (DBSql::exec(query, QString::fromUtf8(table.select), { currentUser() }) && query.next())
        version = query.value(0).toString();
    // No row, a failed query and a stored empty or NULL version all come back as "-1", so callers
    // cannot tell them apart.
    return version.isEmpty() ? QStringLiteral("-1") : version;
}

// Failures end here in the log; the callers get no result back.
void write(const char *sql, const QVariantList &values, const char *errorText,
           const QString &strVersion)
{
    const DBSql::Result result
        = DBSql::run(DB::getBasicInfoThreadDB(), QString::fromUtf8(sql), values);
    if (!result.ok)
        IMLOG_ERROR << QString::fromUtf8(errorText) << strVersion << QStringLiteral("，数据库错误:")
                    << result.error.text();
}

void insertVersion(const VersionTable &table, const QString &strVersion)
{
    write(table.insert, { currentUser(), strVersion }, table.insertError, strVersion);
}

void updateVersion(const VersionTable &table, const QString &strVersion)
{
    // For version "7" the values are { "7", user }, following the placeholders in SET and then
    // WHERE. If the user has no row, nothing is stored.
    write(table.update, { strVersion, currentUser() }, table.updateError, strVersion);
}

} // namespace

QString DBCloudImg::getCloudImgVersion()
{
    return readVersion(kCloud);
}

QString DBCloudImg::getPromotionImgVersion()
{
    return readVersion(kPromotion);
}

void DBCloudImg::saveCloudImgVersion(const QString &strVersion)
{
    insertVersion(kCloud, strVersion);
}

void DBCloudImg::savePromotionImgVersion(const QString &strVersion)
{
    insertVersion(kPromotion, strVersion);
}

void DBCloudImg::updateCloudImgVersion(const QString &strVersion)
{
    updateVersion(kCloud, strVersion);
}

void DBCloudImg::updatePromotionImgVersion(const QString &strVersion)
{
    updateVersion(kPromotion, strVersion);
}
